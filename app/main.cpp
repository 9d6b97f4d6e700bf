// bricksiege: the game. Parses the command line, makes the world (with a window, or headless),
// loads scene "1", runs the frame loop, quits through the quit step.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Session.h"
#include "app/Validate.h"
#include "app/Windowed.h"
#include "platform/input/InputScript.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace {

int Validate(const bs::CommandLine& cl) { return bs::ValidateAssets(bs::FindAssets(cl), cl.files, stdout, stderr); }

}  // namespace

int main(int argc, char** argv) {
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
    bs::log::SetVerbose(cl.verbose);
    if (!cl.screenshot.empty()) return bs::RunScreenshot(cl);
    if (!cl.headless) return bs::RunWindowed(cl);
    return bs::RunHeadless(cl);
}

