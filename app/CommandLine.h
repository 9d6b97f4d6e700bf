#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Quality.h"

namespace bs {

/// What the command line asks for. Parse errors are one line naming the flag.
struct CommandLine {
    enum class Mode { Play, Validate, Help, Simulate };
    Mode mode = Mode::Play;
    bool headless = false;
    bool demo = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    float frameTime = 1.0f / 60.0f;
    uint32_t seed = 1;
    std::string dataDir;
    std::string assetsDir;
    std::string scene = "1";
    std::optional<int> level;
    std::string trace;
    std::string input;
    std::string screenshot;
    std::optional<double> screenshotAt;
    /// --video FILE.webm|.mp4 films the run offscreen at --fps frames a second of game time.
    std::string video;
    int fps = 30;
    int width = 540, height = 960;
    bool verbose = false;
    /// Starts with the sound off.
    bool mute = false;
    /// --quality low|medium|high: the renderer plays the whole run at this level (it is not
    /// stored, and not lowered on its own). Nothing: the level kept in the settings.
    std::optional<Quality> quality;
    std::vector<std::string> files;  // validate FILE...
    /// --autoplay: the pilot plays the blue worker (headless or in the window).
    bool autoplay = false;
    /// --record FILE: the session's frame times and input; --replay FILE plays one back headless.
    std::string record;
    std::string replay;
    std::vector<std::string> simulateArgs;  // simulate ... (parsed by ParseSimulateOptions)
};

/// The ranges of the timing flags: --seconds and --at up to a day, --frame-time from 0.1 ms to
/// 1 s, --frames up to 10^8. Within them every frame count fits and no frame time rounds to 0.
inline constexpr double kMaxSeconds = 86400;
inline constexpr double kMinFrameTime = 0.0001;
inline constexpr long kMaxFrames = 100'000'000;

/// Parses argv; on error returns nothing and sets `error` to one line. Numbers are plain
/// decimal and must lie in their flag's range.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

/// The frames a fixed-step run plays: --frames, or --seconds (else `defaultSeconds`) at
/// --frame-time, rounded up.
long FrameCount(const CommandLine& cl, double defaultSeconds);

extern const char* const kUsage;

}  // namespace bs
