#pragma once
#include <optional>
#include <string>
#include <vector>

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
    int width = 540, height = 960;
    bool verbose = false;
    std::vector<std::string> files;  // validate FILE...
    /// --autoplay: the pilot plays the blue worker (headless or in the window).
    bool autoplay = false;
    /// --record FILE: the session's frame times and input; --replay FILE plays one back headless.
    std::string record;
    std::string replay;
    std::vector<std::string> simulateArgs;  // simulate ... (parsed by ParseSimulateOptions)
};

/// Parses argv; on error returns nothing and sets `error` to one line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace bs
