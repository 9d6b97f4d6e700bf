#include "app/Session.h"

#include <cstdio>

#include "app/Recording.h"
#include "match/GameNames.h"
#include "pilot/Pilot.h"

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

bool AddSessionInput(World& world, const CommandLine& cl) {
    if (cl.autoplay) world.AddSystem(std::make_unique<Pilot>(world, PilotMode::Autoplay));
    if (cl.record.empty()) return true;
    RecordingHeader header;
    header.seed = cl.seed;
    header.scene = cl.scene;
    header.level = world.settings.GetInt(names::kLevelKey, names::kDefaultLevel);
    header.width = cl.width;
    header.height = cl.height;
    header.autoplay = cl.autoplay;
    auto& recorder = world.AddSystem(std::make_unique<InputRecorder>(world, cl.record, header));
    if (recorder.ok()) return true;
    std::fprintf(stderr, "bricksiege: cannot write the recording to %s\n", cl.record.c_str());
    return false;
}

}  // namespace bs
