/*
 * Turns script text into a list of entries sorted by start time, or into one error message.
 * ParseInputScript cuts the text at separators and hands each piece to ParseEntry, which splits it
 * at '@' and then at colons, and checks the fields by action. The small readers below it report
 * failure as false, and ParseEntry turns that into a message, where an empty string means success.
 * Nothing is kept between calls, and a single bad entry discards the whole script.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace bs {
namespace {

// Reads a whole decimal number from `text` (no sign allowed when `allowNegative` is false).
bool ReadNumber(std::string_view text, double& out, bool allowNegative = false) {
    if (text.empty()) return false;
    if (!allowNegative && text.front() == '-') return false;
    // from_chars does not accept a leading '+', so it is dropped here.
    if (text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The pointer check refuses trailing characters, so "1.5s" fails, and isfinite refuses the
    // "inf" and "nan" that from_chars can parse.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Like ReadNumber, for a number kept as a float: one past a float's range is refused (turning it
// into a float would be undefined).
bool ReadFloat(std::string_view text, float& out, bool allowNegative) {
    double v = 0;
    if (!ReadNumber(text, v, allowNegative) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(v);
    return true;
}

bool ReadPair(std::string_view text, Vec2& out, bool allowNegative) {
    auto comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    // Both halves go into a local first, so `out` keeps its old value when either one fails. Only
    // the first comma splits: "1,2,3" leaves "2,3" for y, which is refused.
    Vec2 v{0};
    if (!ReadFloat(text.substr(0, comma), v.x, allowNegative) || !ReadFloat(text.substr(comma + 1), v.y, allowNegative))
        return false;
    out = v;
    return true;
}

// Splits "a:b:c" into at most `max` parts; returns the count, or max + 1 when there are more.
int SplitColons(std::string_view text, std::string_view* parts, int max) {
    int n = 0;
    while (true) {
        auto colon = text.find(':');
        // Tested before storing, so `parts` is never written past `max`. Empty text still gives
        // one empty part, and a trailing colon adds one: "1:" yields "1" and "".
        if (n == max) return max + 1;
        parts[n++] = text.substr(0, colon);
        if (colon == std::string_view::npos) return n;
        text.remove_prefix(colon + 1);
    }
}

// Parses one entry; returns an empty string or what is wrong with it.
std::string ParseEntry(std::string_view text, ScriptEntry& e) {
    // Stored before any check, because ParseInputScript quotes it in the error of a failed entry.
    e.text = std::string(text);
    auto at = text.find('@');
    if (at == std::string_view::npos) return "expected action@time";
    std::string_view action = text.substr(0, at);
    std::string_view parts[5];
    // A fifth part makes n 5, which the count check of every action refuses. At least one part
    // always comes back, so parts[0] is set even for "tap@".
    int n = SplitColons(text.substr(at + 1), parts, 4);
    if (!ReadNumber(parts[0], e.start)) return "bad time \"" + std::string(parts[0]) + "\"";
    auto duration = [&](std::string_view d) -> std::string {
        if (!ReadNumber(d, e.duration)) return "bad duration \"" + std::string(d) + "\"";
        return {};
    };
    if (action == "tap") {
        e.action = ScriptAction::Tap;
        if (n > 2) return "expected tap@time or tap@time:x,y";
        if (n == 2) {
            if (!ReadPair(parts[1], e.from, false)) return "bad point \"" + std::string(parts[1]) + "\"";
            e.hasPoint = true;
        }
        return {};
    }
    if (action == "hold") {
        e.action = ScriptAction::Hold;
        if (n < 2 || n > 3) return "expected hold@time:duration or hold@time:duration:x,y";
        if (auto err = duration(parts[1]); !err.empty()) return err;
        if (n == 3) {
            if (!ReadPair(parts[2], e.from, false)) return "bad point \"" + std::string(parts[2]) + "\"";
            e.hasPoint = true;
        }
        return {};
    }
    if (action == "drag") {
        e.action = ScriptAction::Drag;
        if (n != 3 && n != 4)
            return "expected drag@time:x0,y0>x1,y1:duration[:button] or drag@time:dx,dy:duration[:button]";
        if (n == 4) {
            // Compared as text, so "1" and also "00" are refused.
            if (parts[3] == "0") e.button = 0;
            else if (parts[3] == "2") e.button = 2;
            else return "bad button \"" + std::string(parts[3]) + "\" (0 or 2)";
        }
        auto arrow = parts[1].find('>');
        if (arrow == std::string_view::npos) {
            // Relative: from the screen centre by (dx, dy).
            if (!ReadPair(parts[1], e.to, true)) return "bad offset \"" + std::string(parts[1]) + "\"";
            return duration(parts[2]);
        }
        if (!ReadPair(parts[1].substr(0, arrow), e.from, false) || !ReadPair(parts[1].substr(arrow + 1), e.to, false))
            return "bad path \"" + std::string(parts[1]) + "\" (expected x0,y0>x1,y1)";
        e.hasPoint = true;
        return duration(parts[2]);
    }
    if (action == "stick") {
        e.action = ScriptAction::Stick;
        if (n != 3) return "expected stick@time:dx,dy:duration";
        // The deflection shares `from` with the touch points. hasPoint stays false, as playback
        // adds `from` to the joystick directly.
        if (!ReadPair(parts[1], e.from, true) || std::abs(e.from.x) > 1 || std::abs(e.from.y) > 1)
            return "bad stick \"" + std::string(parts[1]) + "\" (each axis in -1..1)";
        return duration(parts[2]);
    }
    if (action == "key") {
        e.action = ScriptAction::Key;
        if (n != 2 && n != 3) return "expected key@time:Name or key@time:Name:duration";
        if (!KeyFromName(parts[1], e.key)) return "unknown key \"" + std::string(parts[1]) + "\"";
        // Without a third part the duration stays 0, which playback takes as a press of one frame.
        return n == 3 ? duration(parts[2]) : std::string();
    }
    if (action == "wheel") {
        e.action = ScriptAction::Wheel;
        if (n != 2) return "expected wheel@time:steps";
        if (!ReadFloat(parts[1], e.wheel, true)) return "bad wheel steps \"" + std::string(parts[1]) + "\"";
        return {};
    }
    return "unknown action \"" + std::string(action) + "\"";
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';'; }

}  // namespace

double InputScript::EndTime() const {
    double end = 0;
    // The entry that starts last need not end last: with "hold@1:5 tap@3" the result is 6, not 3.
    // An empty script gives 0.
    for (auto& e : entries) end = std::max(end, e.start + e.duration);
    return end;
}

bool ParseInputScript(std::string_view text, InputScript& out, std::string& error) {
    out.entries.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        // text[i] is not a separator here, so j ends beyond i and the outer loop always advances.
        // Whitespace inside an entry splits it: "tap@1: 2,3" becomes "tap@1:" and "2,3", and the
        // first already fails.
        size_t j = i;
        while (j < text.size() && !IsSeparator(text[j])) ++j;
        ScriptEntry e;
        if (std::string problem = ParseEntry(text.substr(i, j - i), e); !problem.empty()) {
            error = "input script entry \"" + e.text + "\": " + problem;
            // Drops the entries parsed before the bad one, so a caller never gets half a script.
            out.entries.clear();
            return false;
        }
        out.entries.push_back(std::move(e));
        i = j;
    }
    // Playback walks the entries in time order; equal times keep the written order.
    std::stable_sort(out.entries.begin(), out.entries.end(),
                     [](const ScriptEntry& a, const ScriptEntry& b) { return a.start < b.start; });
    return true;
}

}  // namespace bs
