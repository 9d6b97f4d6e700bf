#pragma once
// Record and replay of a session. A recording is the world's seed, scene, level and screen size,
// then per frame its duration and the input the game read in it (touches, mouse, keys, stick,
// screen size, the UI taps, whether the app was in the background). Replaying it headless runs
// the same frames on the same input, so the game does the same thing and --trace writes the same
// lines. Typing into the tuning panel's fields is not kept.
//
// File: one JSON object per line. The first is {"recording":1,"seed":S,"scene":"1","level":N,
// "width":W,"height":H,"autoplay":false,"pilot":"autoplay","settings":{...}}; each further line
// is a frame, {"dt":...,"in":{...}}, with only what is not at rest written out.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/render/Quality.h"
#include "platform/engine/Subsystem.h"

namespace bs {

struct RecordingHeader {
    uint32_t seed = 1;
    std::string scene = "1";
    int level = 1;
    int width = 540, height = 960;
    /// The pilot played (--autoplay): a replay runs it too, so that its trace lines come back,
    /// but the input is the recorded one.
    bool autoplay = false;
    /// Which pilot ("autoplay", "novice", "idle"; older recordings have none: "autoplay").
    std::string pilot = "autoplay";
    /// The saved settings the session started from (the level, whether the first-round hints
    /// were done, ...): a replay starts from them too, so the round plays as recorded.
    std::map<std::string, int, std::less<>> settings;
};

struct RecordedFrame {
    float dt = 0;
    Input input;
    std::vector<Vec2> taps;
    bool paused = false;
    /// The renderer's quality level when the frame began, where it differs from the last one
    /// recorded (a window's run; none headless): the replay's trace gives the lines the window's
    /// renderer gave.
    std::optional<Quality> quality;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
};

/// Reads a recording; false with one line in `error` when it cannot be read or is malformed.
bool LoadRecording(const std::filesystem::path& file, Recording& out, std::string& error);

/// Writes each frame's duration and input as the game will read it. Add it to the world after
/// every other input source (World::AddSystem), so that what it keeps is the final input.
class InputRecorder : public Subsystem {
public:
    InputRecorder(World& world, const std::filesystem::path& file, const RecordingHeader& header);
    ~InputRecorder() override;
    /// False once the file could not be opened or a line of it not written (a full disk);
    /// `failure()` then says why. The file is flushed at the quit step, so a write that fails
    /// only there shows after World::Quit.
    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    const std::string& file() const { return file_; }

    void PollInput() override;
    void Shutdown() override;

private:
    void Check();
    std::string file_;
    std::ofstream out_;
    std::string failure_;
    std::optional<Quality> lastQuality_;
};

/// Plays a recording's input into the world, one recorded frame per World::Frame; the caller
/// runs each frame with the recorded duration.
class InputReplay : public Subsystem {
public:
    InputReplay(World& world, const Recording& recording) : Subsystem(world), recording_(recording) {}
    void PollInput() override;

private:
    const Recording& recording_;
    size_t next_ = 0;
};

}  // namespace bs
