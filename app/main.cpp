// bricksiege: the game. Parses the command line, makes the world (with a window, or headless),
// loads scene "1", runs the frame loop, quits through the quit step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Trace.h"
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = bs::ParseCommandLine(args, error);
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

    bs::WorldConfig config;
    config.headless = true;
    config.seed = cl.seed;
    config.dataDir = cl.dataDir;
    if (!cl.assetsDir.empty()) config.assetsDir = cl.assetsDir;
    config.width = cl.width;
    config.height = cl.height;
    bs::World world(config);
    if (cl.level) {
        world.settings.SetInt("level", *cl.level);
        world.settings.Save();
    }
    if (!world.LoadSceneNow(cl.scene)) return 1;

    long frames = cl.frames ? *cl.frames : cl.seconds ? static_cast<long>(std::ceil(*cl.seconds / cl.frameTime - 1e-6)) : 600;
    std::unique_ptr<bs::TraceObserver> trace;
    if (!cl.trace.empty()) trace = std::make_unique<bs::TraceObserver>(world, std::filesystem::path(cl.trace));
    for (long f = 0; f < frames && !world.quitRequested(); ++f) {
        world.Frame(cl.frameTime);
        if (trace) trace->AfterFrame();
    }
    world.Quit();
    return 0;
}
