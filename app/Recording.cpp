/*
 * Writes a session to a file of JSON lines, reads such a file back and feeds it into a world
 * again. The recorder writes the header when it is built and then one line per input poll; the
 * loader checks the lines and turns them into frames; the replay hands out one frame per poll.
 * InputJson and ReadInput are two halves of one format: a key left out by the first must mean the
 * same resting value in the second, so change them together.
 */
#include "app/Recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"

namespace bs {
namespace {

using RJson = nlohmann::json;

// Floats go through JSON as doubles, which print the shortest text that reads back to the same
// double, and so to the same float: the replay sees the very numbers the session saw.
RJson Pair(Vec2 v) { return RJson::array({v.x, v.y}); }

// A number of the file as the float it was written from. A double outside the floats (1e308)
// would not narrow to anything: it is refused before the cast.
float ReadFloat(const RJson& j) {
    if (!j.is_number()) throw std::runtime_error("expected a number");
    const double v = j.get<double>();
    // Written as a negated <= so that a NaN, for which every comparison is false, would be refused
    // too.
    if (!(std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw std::runtime_error("number out of range");
    return static_cast<float>(v);
}
Vec2 ReadPair(const RJson& j) { return Vec2(ReadFloat(j.at(0)), ReadFloat(j.at(1))); }

// Packs flag i into bit i: flags 0 and 2 set give 1 | 4 = 5. No flag set gives 0, which InputJson
// takes as nothing to write. The array must be short enough for its bits to fit an int.
template <size_t N>
int Bits(const std::array<bool, N>& flags) {
    int bits = 0;
    for (size_t i = 0; i < N; ++i)
        if (flags[i]) bits |= 1 << i;
    return bits;
}
// Sets or clears every flag, so 5 turns on 0 and 2 and turns off the rest. Bits past the end of
// the array are ignored.
template <size_t N>
void ReadBits(int bits, std::array<bool, N>& flags) {
    for (size_t i = 0; i < N; ++i) flags[i] = (bits >> i) & 1;
}

// Leaves out what is at rest to keep the lines short. The mouse position and the screen size are
// written every time, because ReadInput throws when either is absent.
RJson InputJson(const Input& in) {
    RJson j = RJson::object();
    if (in.touchCount > 0) {
        RJson touches = RJson::array();
        for (int i = 0; i < in.touchCount; ++i) {
            const Touch& t = in.touches[static_cast<size_t>(i)];
            // ReadInput takes these six values by position, so their order is part of the file
            // format.
            touches.push_back({t.fingerId, t.position.x, t.position.y, t.deltaPosition.x, t.deltaPosition.y,
                               static_cast<int>(t.phase)});
        }
        j["touches"] = touches;
    }
    if (in.firstTouchBeganSinceStep) j["began"] = true;
    if (int b = Bits(in.mouseHeld)) j["held"] = b;
    if (int b = Bits(in.mouseDown)) j["down"] = b;
    if (int b = Bits(in.mouseUp)) j["up"] = b;
    j["mouse"] = Pair(in.mousePosition);
    if (in.mouseX != 0 || in.mouseY != 0) j["axes"] = Pair(Vec2(in.mouseX, in.mouseY));
    if (in.scrollWheel != 0) j["wheel"] = in.scrollWheel;
    if (int b = Bits(in.keys)) j["keys"] = b;
    if (in.joystick != Vec2(0)) j["stick"] = Pair(in.joystick);
    j["screen"] = Pair(in.screenSize);
    return j;
}

// Starts from a fresh Input, so an absent key means at rest and nothing is left over from earlier
// contents. Malformed values throw, and LoadRecording turns that into its error line.
void ReadInput(const RJson& j, Input& in) {
    in = Input{};
    if (auto it = j.find("touches"); it != j.end()) {
        // The touch array has a fixed size, so touches beyond kMaxTouches are dropped rather than
        // written past its end.
        in.touchCount = std::min(static_cast<int>(it->size()), Input::kMaxTouches);
        for (int i = 0; i < in.touchCount; ++i) {
            const RJson& t = it->at(static_cast<size_t>(i));
            Touch& touch = in.touches[static_cast<size_t>(i)];
            touch.fingerId = t.at(0).get<int>();
            touch.position = Vec2(ReadFloat(t.at(1)), ReadFloat(t.at(2)));
            touch.deltaPosition = Vec2(ReadFloat(t.at(3)), ReadFloat(t.at(4)));
            const int phase = t.at(5).get<int>();
            // Checked before the cast, so that no number outside the range up to Canceled becomes
            // a TouchPhase.
            if (phase < 0 || phase > static_cast<int>(TouchPhase::Canceled)) throw std::runtime_error("bad touch phase");
            touch.phase = static_cast<TouchPhase>(phase);
        }
    }
    in.firstTouchBeganSinceStep = j.value("began", false);
    ReadBits(j.value("held", 0), in.mouseHeld);
    ReadBits(j.value("down", 0), in.mouseDown);
    ReadBits(j.value("up", 0), in.mouseUp);
    in.mousePosition = ReadPair(j.at("mouse"));
    if (auto it = j.find("axes"); it != j.end()) {
        const Vec2 axes = ReadPair(*it);
        in.mouseX = axes.x;
        in.mouseY = axes.y;
    }
    if (auto it = j.find("wheel"); it != j.end()) in.scrollWheel = ReadFloat(*it);
    ReadBits(j.value("keys", 0), in.keys);
    if (auto it = j.find("stick"); it != j.end()) in.joystick = ReadPair(*it);
    in.screenSize = ReadPair(j.at("screen"));
}

}  // namespace

// Use `out` only when this returns true: it is filled line by line, so a failure halfway leaves
// the frames read so far and perhaps a half-filled one.
bool LoadRecording(const std::filesystem::path& file, Recording& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    out = Recording{};
    std::string line;
    long number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            if (line.empty()) continue;
            const RJson j = RJson::parse(line);
            if (number == 1) {
                if (j.value("recording", 0) != 1) throw std::runtime_error("not a recording");
                out.header.seed = j.at("seed").get<uint32_t>();
                out.header.scene = j.at("scene").get<std::string>();
                out.header.level = j.at("level").get<int>();
                out.header.width = j.at("width").get<int>();
                out.header.height = j.at("height").get<int>();
                out.header.autoplay = j.value("autoplay", false);
                out.header.pilot = j.value("pilot", std::string("autoplay"));
                // Older recordings have none: they replay on defaults, as they always did.
                if (auto it = j.find("settings"); it != j.end())
                    for (const auto& [key, value] : it->items()) out.header.settings[key] = value.get<int>();
                continue;
            }
            RecordedFrame& f = out.frames.emplace_back();
            f.dt = ReadFloat(j.at("dt"));
            // What the recorder writes: a frame of some time, at most the world's longest step.
            if (!(f.dt > 0 && f.dt <= Time{}.maximumDeltaTime))
                throw std::runtime_error("dt " + j.at("dt").dump() + " is outside 0 < dt <= 1/3 s");
            ReadInput(j.at("in"), f.input);
            if (auto it = j.find("taps"); it != j.end())
                for (const RJson& t : *it) f.taps.push_back(ReadPair(t));
            f.paused = j.value("paused", false);
            if (auto it = j.find("quality"); it != j.end()) {
                f.quality = QualityFromName(it->get<std::string>());
                if (!f.quality) throw std::runtime_error("unknown quality level");
            }
        }
    } catch (const std::exception& e) {
        // Gives for example "run.rec:12: bad touch phase" for a fault on the twelfth line.
        error = file.string() + ":" + std::to_string(number) + ": " + e.what();
        return false;
    }
    if (number == 0) {
        error = file.string() + ": empty";
        return false;
    }
    return true;
}

InputRecorder::InputRecorder(World& world, const std::filesystem::path& file, const RecordingHeader& header)
    : Subsystem(world), file_(file.string()), out_(file, std::ios::trunc) {
    // After a failed open failure_ is set, ok() is false, and the later polls and the shutdown do
    // nothing. An existing file of that name is emptied by the open.
    if (!out_.is_open()) {
        failure_ = std::strerror(errno);
        return;
    }
    RJson h;
    h["recording"] = 1;
    h["seed"] = header.seed;
    h["scene"] = header.scene;
    h["level"] = header.level;
    h["width"] = header.width;
    h["height"] = header.height;
    h["autoplay"] = header.autoplay;
    h["pilot"] = header.pilot;
    // Created before the loop so that a session without settings still writes an empty object.
    h["settings"] = RJson::object();
    for (const auto& [key, value] : header.settings) h["settings"][key] = value;
    out_ << h.dump() << '\n';
    Check();
}

InputRecorder::~InputRecorder() { out_.flush(); }

// Keeps the first failure, since later ones mostly follow from it. errno can be 0 when the stream
// itself failed, hence the fallback text.
void InputRecorder::Check() {
    if (failure_.empty() && !out_.good()) failure_ = errno ? std::strerror(errno) : "write failed";
}

void InputRecorder::PollInput() {
    if (!ok()) return;
    const World& w = world();
    RJson f;
    // A frame longer than the world's longest step plays as that step (only the unscaled clock
    // would see the rest), and a replay takes nothing longer.
    f["dt"] = std::min(w.time.unscaledDeltaTime, w.time.maximumDeltaTime);
    f["in"] = InputJson(w.input);
    // Taps are kept apart from the raw input because the replay hands them to the UI directly.
    // Without a UI system the key is left out.
    if (auto* ui = w.System<UiSystem>()) {
        auto taps = ui->TapsThisFrame();
        if (!taps.empty()) {
            RJson list = RJson::array();
            for (Vec2 t : taps) list.push_back(Pair(t));
            f["taps"] = list;
        }
    }
    if (w.paused()) f["paused"] = true;
    // lastQuality_ starts empty and so differs from any level: the first frame with a renderer
    // writes its level, and later frames write it only on a change.
    if (const Renderer* renderer = w.System<Renderer>(); renderer && renderer->quality() != lastQuality_) {
        lastQuality_ = renderer->quality();
        f["quality"] = QualityName(*lastQuality_);
    }
    out_ << f.dump() << '\n';
    Check();
}

void InputRecorder::Shutdown() {
    if (!ok()) return;
    // Lines may still sit in the stream's buffer, so a full disk may show only after this flush;
    // Check must come after it.
    out_.flush();
    Check();
}

// Each call uses up one recorded frame, so the caller must run exactly one World::Frame per entry
// to keep input and duration together. Past the last frame it leaves the world's input and pause
// state alone.
void InputReplay::PollInput() {
    World& w = world();
    if (next_ >= recording_.frames.size()) return;
    const RecordedFrame& f = recording_.frames[next_++];
    // Replaces the whole input, including what systems polled earlier put there, so this one has
    // to be added after them.
    w.input = f.input;
    w.SetPaused(f.paused);
    if (auto* ui = w.System<UiSystem>())
        for (Vec2 t : f.taps) ui->Tap(t);
}

}  // namespace bs
