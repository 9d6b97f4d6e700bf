#include "app/Session.h"

#include <cstdio>

#include "match/GameNames.h"

namespace bs {

WorldConfig MakeWorldConfig(const CommandLine& cl, bool headless) {
    WorldConfig config;
    config.headless = headless;
    config.seed = cl.seed;
    config.dataDir = cl.dataDir;
    if (!cl.assetsDir.empty()) config.assetsDir = cl.assetsDir;
    config.width = cl.width;
    config.height = cl.height;
    config.inputScript = cl.input;
    return config;
}

void StoreLevel(World& world, const CommandLine& cl) {
    if (!cl.level) return;
    world.settings.SetInt(names::kLevelKey, *cl.level);
    world.settings.Save();
}

bool OpenTrace(World& world, const CommandLine& cl, std::unique_ptr<TraceObserver>& out) {
    out.reset();
    if (cl.trace.empty()) return true;
    out = std::make_unique<TraceObserver>(world, std::filesystem::path(cl.trace));
    if (out->ok()) return true;
    std::fprintf(stderr, "bricksiege: cannot write the trace to %s\n", cl.trace.c_str());
    out.reset();
    return false;
}

}  // namespace bs
