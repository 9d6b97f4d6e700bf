/*
 * Turns the program's arguments into one CommandLine value, or into a one-line error. The first
 * argument selects the path: "validate" and "simulate" are handled on their own and return early,
 * while everything else goes through a loop that reads one flag and its value per round. Rules
 * that involve two flags are mostly checked after the loop, so the flags may come in any order.
 * FrameCount later turns the accepted timing values into a number of fixed steps.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace bs {

// The adjacent literals join into one text. The header's extern declaration gives this const
// pointer external linkage; without it the name would be local to this file. The text is separate
// from the parser, so a new flag has to be added in both places.
const char* const kUsage =
    "usage: bricksiege [--headless] [--seconds S | --frames N] [--frame-time S] [--seed N]\n"
    "                  [--data-dir DIR] [--scene NAME] [--level N] [--input SCRIPT] [--trace FILE|-]\n"
    "                  [--assets DIR] [--screenshot FILE --at S [--size WxH]] [--demo] [--mute]\n"
    "                  [--video FILE.webm|FILE.mp4 [--fps N]]\n"
    "                  [--quality low|medium|high] [--verbose] [--autoplay] [--record FILE | --replay FILE]\n"
    "       bricksiege validate [--assets DIR] [FILE...]\n"
    "       bricksiege simulate --matches N [options]   (bricksiege simulate --help)";

namespace {

// Numbers are plain decimal: no spaces, no sign but a leading minus, no hex, no "inf" or "nan".
// Each flag has a range that a run can use; outside it the value would overflow a frame count
// or round to nothing.
template <class T>
bool ParseNumber(const std::string& text, T& out, T lo, T hi) {
    // from_chars stops at the first character it cannot use, so the end pointer is needed to tell
    // "12" from "12abc".
    const char* end = text.data() + text.size();
    T v{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(text.data(), end, v, std::chars_format::general);
    else
        r = std::from_chars(text.data(), end, v);
    // An unused tail fails through r.ptr, and a number too large for T fails through r.ec. An
    // unsigned T also refuses a minus sign, so a seed of "-1" ends here.
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars accepts "inf" and "nan" for floating types. A NaN would also pass the range
        // test below, since both of its comparisons are false.
        if (!std::isfinite(v)) return false;
    }
    if (v < lo || v > hi) return false;
    // Written only after every test has passed, so a refused text leaves the caller's value as it
    // was.
    out = v;
    return true;
}

// `bricksiege simulate ...`: its options are read by ParseSimulateOptions (app/Simulate.h).
CommandLine SimulateCommand(const std::vector<std::string>& args) {
    CommandLine cl;
    cl.mode = CommandLine::Mode::Simulate;
    // Drops the word "simulate" itself. The caller has already checked that args[0] exists, which
    // begin() + 1 relies on.
    cl.simulateArgs.assign(args.begin() + 1, args.end());
    return cl;
}

// --autoplay, --record FILE, --replay FILE. True when args[i] is one of them (then `i` is past
// its value); a problem leaves one line in `error`.
bool PilotAndRecordingFlag(const std::vector<std::string>& args, size_t& i, CommandLine& cl, std::string& error) {
    const std::string& flag = args[i];
    if (flag == "--autoplay") {
        cl.autoplay = true;
        return true;
    }
    if (flag != "--record" && flag != "--replay") return false;
    // A following flag is not taken as the file name: "--record --mute" reports the absent file.
    // The result is still true, because false would make the caller go on to treat the flag as
    // unknown.
    if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        error = flag + " needs a file";
        return true;
    }
    // An empty name would fail only once the run is under way, or name the current folder.
    if (args[i + 1].empty()) {
        error = flag + " needs a file, not an empty name";
        return true;
    }
    (flag == "--record" ? cl.record : cl.replay) = args[++i];
    // Runs after each of the two flags, so the clash is found at the second one, in either order.
    if (!cl.record.empty() && !cl.replay.empty()) error = "--record and --replay cannot be used together";
    return true;
}

}  // namespace

// `error` must be empty on entry, because the loop takes any text in it as a failure of the pilot
// and recording flags. When a flag is repeated, the last value wins.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    size_t i = 0;
    if (!args.empty() && args[0] == "validate") {
        cl.mode = CommandLine::Mode::Validate;
        for (i = 1; i < args.size(); ++i) {
            if (args[i] == "--assets") {
                if (++i >= args.size() || args[i].empty()) {
                    error = "--assets needs a directory";
                    return std::nullopt;
                }
                cl.assetsDir = args[i];
            } else if (args[i].starts_with("--")) {
                error = "unknown flag for validate: " + args[i];
                return std::nullopt;
            } else {
                cl.files.push_back(args[i]);
            }
        }
        return cl;
    }
    if (!args.empty() && args[0] == "simulate") return SimulateCommand(args);
    // The cast to int makes the message read "86400"; to_string on the double would add six
    // decimals.
    const std::string seconds = "a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds));
    bool haveFps = false;
    for (; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // On success the helper leaves i on the last argument it used, and the loop's own ++i
        // moves on to the next flag.
        if (PilotAndRecordingFlag(args, i, cl, error)) {
            if (!error.empty()) return std::nullopt;
            continue;
        }
        // Returns the next argument and advances i onto it, or sets `error` and returns null. Only
        // a leading "--" marks a missing value, so "--level -3" is read as a number. An empty
        // argument is passed on for the flag's own check. `flag` is bound to the element rather
        // than to i, so it still names the flag afterwards.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                error = flag + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        auto bad = [&](const std::string& v, const std::string& what) {
            error = flag + ": \"" + v + "\" is not " + what;
            return std::nullopt;
        };
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad flag later in the line still gives an error
            // instead of the help mode.
            cl.mode = CommandLine::Mode::Help;
        } else if (flag == "--headless") {
            cl.headless = true;
        } else if (flag == "--demo") {
            cl.demo = true;
        } else if (flag == "--verbose") {
            cl.verbose = true;
        } else if (flag == "--mute") {
            cl.mute = true;
        } else if (flag == "--quality") {
            const std::string* v = value("low, medium or high");
            if (!v) return std::nullopt;
            cl.quality = QualityFromName(*v);
            if (!cl.quality) return bad(*v, "a quality level: low, medium or high");
        } else if (flag == "--seconds" || flag == "--at") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            double s = 0;
            if (!ParseNumber(*v, s, 0.0, kMaxSeconds)) return bad(*v, seconds);
            (flag == "--seconds" ? cl.seconds : cl.screenshotAt) = s;
        } else if (flag == "--frame-time") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            double s = 0;
            // The range is tested in double, before the value is narrowed to float.
            if (!ParseNumber(*v, s, kMinFrameTime, 1.0)) return bad(*v, "a frame time from 0.0001 to 1 seconds");
            cl.frameTime = static_cast<float>(s);
        } else if (flag == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            long n = 0;
            // The bounds must have the same type as the target for T to be deduced, hence 0L here
            // and 0u for the seed.
            if (!ParseNumber(*v, n, 0L, kMaxFrames)) return bad(*v, "a number of frames from 0 to 100000000");
            cl.frames = n;
        } else if (flag == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, cl.seed, 0u, UINT32_MAX)) return bad(*v, "a seed from 0 to 4294967295");
        } else if (flag == "--level") {
            const std::string* v = value("a level number");
            if (!v) return std::nullopt;
            int n = 0;
            if (!ParseNumber(*v, n, INT32_MIN, INT32_MAX)) return bad(*v, "a level number");
            cl.level = n;
        } else if (flag == "--size") {
            const std::string* v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            // Splits at the first 'x': "540x960" gives "540" and "960". In "540x960x2" the second
            // part is "960x2", which ParseNumber refuses for its tail.
            auto x = v->find('x');
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), cl.width, 16, 8192) ||
                !ParseNumber(v->substr(x + 1), cl.height, 16, 8192))
                return bad(*v, "a size like 540x960 (16 to 8192 pixels a side)");
        } else if (flag == "--fps") {
            const std::string* v = value("a number of frames a second");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, cl.fps, 1, 120)) return bad(*v, "a number of frames a second from 1 to 120");
            haveFps = true;
        } else if (flag == "--video") {
            const std::string* v = value("a file");
            if (!v) return std::nullopt;
            if (!v->ends_with(".webm") && !v->ends_with(".mp4")) return bad(*v, "a .webm or .mp4 file");
            cl.video = *v;
        } else if (flag == "--data-dir" || flag == "--scene" || flag == "--trace" || flag == "--input" ||
                   flag == "--screenshot" || flag == "--assets") {
            const std::string* v = value(flag == "--input" ? "a script" : flag == "--scene" ? "a name" : "a path");
            if (!v) return std::nullopt;
            // An empty path would quietly mean the default place (or the current folder).
            if (v->empty() && flag != "--input") {
                error = flag + " needs " + (flag == "--scene" ? "a name" : "a path") + ", not an empty one";
                return std::nullopt;
            }
            if (flag == "--data-dir") cl.dataDir = *v;
            // A scene is found by name under the data folder's scenes/, never by a path.
            if (flag == "--scene" && (v->find('/') != std::string::npos || v->find('\\') != std::string::npos ||
                                      *v == "." || *v == "..")) {
                error = "--scene takes a scene name (as in scenes/NAME.json), not a path: \"" + *v + "\"";
                return std::nullopt;
            }
            if (flag == "--scene") cl.scene = *v;
            if (flag == "--trace") cl.trace = *v;
            if (flag == "--input") cl.input = *v;
            if (flag == "--screenshot") cl.screenshot = *v;
            if (flag == "--assets") cl.assetsDir = *v;
        } else {
            error = "unknown flag: " + flag;
            return std::nullopt;
        }
    }
    // Both set the length of the run, and FrameCount would otherwise silently prefer the frames.
    if (cl.seconds && cl.frames) {
        error = "--seconds and --frames cannot be used together";
        return std::nullopt;
    }
    // screenshotAt is an optional, so "--at 0" counts as given.
    if (!cl.screenshot.empty() && !cl.screenshotAt) {
        error = "--screenshot needs --at S";
        return std::nullopt;
    }
    if (cl.screenshot.empty() && cl.screenshotAt) {
        error = "--at needs --screenshot FILE";
        return std::nullopt;
    }
    // fps has a default of 30, so its value alone cannot show whether the flag was used; haveFps
    // records that.
    if (haveFps && cl.video.empty()) {
        error = "--fps needs --video FILE";
        return std::nullopt;
    }
    if (!cl.video.empty() && (cl.headless || cl.demo || !cl.screenshot.empty())) {
        error = "--video films offscreen: it goes without --headless, --demo and --screenshot";
        return std::nullopt;
    }
    return cl;
}

// An explicit frame count wins and ignores the frame time. Otherwise a part of a step counts as a
// whole one: 0.1 s at 0.04 s a frame is 2.5 steps, so 3 frames. Zero seconds give 0 frames.
long FrameCount(const CommandLine& cl, double defaultSeconds) {
    if (cl.frames) return *cl.frames;
    const double seconds = cl.seconds ? *cl.seconds : defaultSeconds;
    // Both are in range, so the count fits; the small slack keeps 1.0 / (1/60) at 60 frames.
    return static_cast<long>(std::ceil(seconds / cl.frameTime - 1e-6));
}

}  // namespace bs
