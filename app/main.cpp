// bricksiege: the game. Parses the command line, makes the world (with a window, or headless),
// loads scene "1", runs the frame loop, quits through the quit step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "app/Windowed.h"
#include "match/MyGameManager.h"
#include "platform/input/InputScript.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace {

int Validate(const bs::CommandLine& cl) {
    std::filesystem::path root = cl.assetsDir.empty() ? std::filesystem::path(BS_SOURCE_DIR) / "assets" : std::filesystem::path(cl.assetsDir);
    std::vector<std::filesystem::path> files;
    if (cl.files.empty()) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
        std::sort(files.begin(), files.end());
    } else {
        for (auto& f : cl.files) files.emplace_back(f);
    }
    int problems = 0;
    for (auto& f : files) {
        for (auto& p : bs::Assets::Validate(f, root)) {
            std::printf("%s\n", p.ToString().c_str());
            ++problems;
        }
    }
    if (problems == 0) std::printf("%zu files, no problems\n", files.size());
    return problems ? 1 : 0;
}

const char* StateName(bs::GameState state) {
    for (auto& [name, value] : bs::EnumNames<bs::GameState>::values)
        if (value == state) return name;
    return "?";
}

// Runs without a window at the fixed frame time. A demo plays one round: it taps to start and
// runs until the round is decided (or five minutes of game time), then prints the outcome.
int RunHeadless(const bs::CommandLine& cl) {
    bs::CommandLine run = cl;
    if (run.demo && run.input.empty()) run.input = "tap@1";
    bs::World world(bs::MakeWorldConfig(run, true));
    bs::StoreLevel(world, run);
    std::unique_ptr<bs::TraceObserver> trace;
    if (!bs::OpenTrace(world, run, trace)) return 1;
    if (!world.LoadSceneNow(run.scene)) return 1;

    const double seconds = run.seconds ? *run.seconds : run.demo ? 300.0 : 10.0;
    const long frames = run.frames ? *run.frames : static_cast<long>(std::ceil(seconds / run.frameTime - 1e-6));
    bs::GameState outcome = bs::GameState::None;
    bs::Ref<bs::MyGameManager> manager;
    int managerLoad = 0;  // the scene load the cached manager belongs to
    double startedAt = -1;  // world time of the first frame of the round
    for (long f = 0; f < frames && !world.quitRequested(); ++f) {
        world.Frame(run.frameTime);
        if (trace) trace->AfterFrame();
        if (!run.demo) continue;
        if (managerLoad != world.sceneLoads()) {
            manager = world.FindFirst<bs::MyGameManager>();
            managerLoad = world.sceneLoads();
        }
        if (manager && startedAt < 0 && manager->gameState == bs::GameState::Start) startedAt = world.time.time;
        if (manager && (manager->gameState == bs::GameState::Win || manager->gameState == bs::GameState::Lose)) {
            outcome = manager->gameState;
            break;
        }
    }
    if (run.demo) {
        const int level = world.settings.GetInt("level", 1);
        // Match time: from the frame the round started (the match clock itself drops to 0 when
        // the round ends).
        const double matchTime = startedAt < 0 ? 0.0 : world.time.time - startedAt;
        if (outcome == bs::GameState::Win)
            std::printf("Demo match: VICTORY! after %.1f s (next level %d)\n", matchTime, level);
        else if (outcome == bs::GameState::Lose)
            std::printf("Demo match: FAILED! after %.1f s (level %d)\n", matchTime, level);
        else {
            std::printf("Demo match: undecided after %.1f s (game state %s)\n", matchTime,
                        manager ? StateName(manager->gameState) : "none");
        }
    }
    world.Quit();
    return 0;
}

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
        std::fprintf(stderr, "bricksiege: %s\n%s\n", error.c_str(), bs::kUsage);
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
    return RunHeadless(cl);
}

