// bricksiege: the game. Parses the command line, makes the world (with a window, or headless),
// loads scene "1", runs the frame loop, quits through the quit step.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Session.h"
#include "app/Validate.h"
#include "app/Video.h"
#include "app/Simulate.h"
#include "app/Windowed.h"
#include "platform/input/InputScript.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace {

int Validate(const bs::CommandLine& cl) { return bs::ValidateAssets(bs::FindAssets(cl), cl.files, stdout, stderr); }

int Simulate(const bs::CommandLine& cl) {
    const auto& args = cl.simulateArgs;
    if (!args.empty() && args[0] == "merge") {
        if (std::find(args.begin(), args.end(), "--help") != args.end()) {
            std::printf("%s\n", bs::kMergeUsage);
            return 0;
        }
        return bs::RunMerge({args.begin() + 1, args.end()});
    }
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("%s\n", bs::kSimulateUsage);
        return 0;
    }
    std::string error;
    auto options = bs::ParseSimulateOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "bricksiege %s\n", error.c_str());
        return 2;
    }
    return bs::RunSimulate(*options);
}

}  // namespace

int Run(int argc, char** argv) {
    bs::HoldStandardDescriptors();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = bs::ParseCommandLine(args, error);
    if (parsed && !parsed->input.empty()) {
        bs::InputScript script;
        if (!bs::ParseInputScript(parsed->input, script, error)) {
            error = "--input: " + error;
            parsed.reset();
        }
    }
    if (!parsed) {
        // One line: what was wrong, and where the usage is.
        std::fprintf(stderr, "bricksiege: %s (bricksiege --help shows the usage)\n", error.c_str());
        return 2;
    }
    const bs::CommandLine& cl = *parsed;
    if (cl.mode == bs::CommandLine::Mode::Help) {
        std::printf("%s\n", bs::kUsage);
        return 0;
    }
    if (cl.mode == bs::CommandLine::Mode::Validate) return Validate(cl);
    if (cl.mode == bs::CommandLine::Mode::Simulate) return Simulate(cl);
    bs::log::SetVerbose(cl.verbose);
    if (!cl.replay.empty() && cl.video.empty()) return bs::RunReplay(cl);
    if (!cl.video.empty()) return bs::RunVideo(cl);
    if (!cl.screenshot.empty()) return bs::RunScreenshot(cl);
    // A demo is a headless round whether or not there is a display.
    if (cl.demo) return bs::RunDemo(cl);
    if (!cl.headless) return bs::RunWindowed(cl);
    return bs::RunHeadless(cl);
}

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory outside a step of the game (a step's own is logged where it
        // happens): one line and a failure, not an abort.
        std::fprintf(stderr, "bricksiege: out of memory\n");
        return 1;
    }
}
