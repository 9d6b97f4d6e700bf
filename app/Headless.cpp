/*
 * Runs sessions without a window in three ways: a run at a fixed frame time, a demo round and the
 * replay of a recording. The first and the last store the level, add input and trace, and only
 * then load the scene and step the frames. The demo leaves that work to PlayRound and turns its
 * result into a printed line and an exit code.
 */
#include "app/Headless.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Recording.h"
#include "app/Round.h"
#include "app/Session.h"
#include "match/GameNames.h"
#include "pilot/Pilot.h"
#include "platform/engine/World.h"

namespace bs {

int RunHeadless(const CommandLine& cl) {
    World world(MakeWorldConfig(cl, true));
    StoreLevel(world, cl.level);
    if (!AddSessionInput(world, cl)) return 1;
    std::unique_ptr<TraceObserver> trace;
    if (!OpenTrace(world, cl, trace)) return 1;
    if (!world.LoadSceneNow(cl.scene)) return 1;
    const long frames = FrameCount(cl, 10.0);
    for (long f = 0; f < frames && !world.quitRequested(); ++f) {
        world.Frame(cl.frameTime);
        if (trace) trace->AfterFrame();
        // Checked after each frame so that a failed write ends the run there with 1 instead of
        // playing on to the last frame.
        if (!TraceWritten(cl, trace.get()) || !RecordingWritten(world)) return EndRun(world, 1);
    }
    return EndRun(world, 0);
}

int RunDemo(const CommandLine& cl) {
    RoundSetup setup;
    setup.config = MakeWorldConfig(cl, true);
    setup.level = cl.level;
    setup.frameTime = cl.frameTime;
    setup.scene = cl.scene;
    setup.trace = cl.trace;
    // Without --seconds the 900 s default in RoundSetup stands.
    if (cl.seconds) setup.maxSeconds = *cl.seconds;
    const RoundResult r = PlayRound(setup);
    // Only a round that could not be played returns 1; a lost or undecided match is still a
    // finished demo and returns 0.
    switch (r.outcome) {
        case RoundOutcome::Error:
            std::fprintf(stderr, "bricksiege: %s\n", r.error.c_str());
            return 1;
        case RoundOutcome::Win:
            std::printf("Demo match: VICTORY! after %.1f s (level %d)\n", r.matchSeconds, r.level);
            break;
        case RoundOutcome::Lose:
            std::printf("Demo match: FAILED! after %.1f s (level %d)\n", r.matchSeconds, r.level);
            break;
        case RoundOutcome::Stalemate:
            std::printf("Demo match: undecided after %.1f s (level %d)\n", r.matchSeconds, r.level);
            break;
    }
    return 0;
}

// scratch_ is set only once the folder exists, so an empty one means there is nothing to delete.
// The error_code overload is used because an exception leaving a destructor would end the program.
ReplaySession::~ReplaySession() {
    if (scratch_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

bool ReplaySession::Open(const CommandLine& cl) {
    std::string error;
    if (!LoadRecording(cl.replay, recording_, error)) {
        std::fprintf(stderr, "bricksiege: %s\n", error.c_str());
        return false;
    }
    // The player's saves stay as they are: the replay keeps its settings in a folder of its own.
    std::string scratch = (std::filesystem::temp_directory_path() / "bricksiege-replay-XXXXXX").string();
    // mkdtemp writes the real folder name over the X's in this buffer, so the name is kept only
    // after it succeeds.
    if (!mkdtemp(scratch.data())) {
        std::fprintf(stderr, "bricksiege: cannot make a scratch folder for the replay\n");
        return false;
    }
    scratch_ = scratch;
    // Options the header does not hold, such as the trace file, carry over from the replay's own
    // command line.
    run_ = cl;
    run_.seed = recording_.header.seed;
    run_.scene = recording_.header.scene;
    run_.level = recording_.header.level;
    run_.width = recording_.header.width;
    run_.height = recording_.header.height;
    run_.dataDir = scratch_;
    run_.input.clear();
    return true;
}

void ReplaySession::RestoreSettings(World& world) const {
    for (const auto& [key, value] : recording_.header.settings) world.settings.SetInt(key, value);
    // Stored last, so the header's level wins over one among the settings.
    StoreLevel(world, run_.level);
}

// The pilot goes in first: InputReplay replaces the world's whole input, so the recorded frame
// wins over what the pilot wrote. A pilot name that is not known falls back to Autoplay.
void ReplaySession::AddInput(World& world) const {
    if (recording_.header.autoplay)
        world.AddSystem(std::make_unique<Pilot>(
            world, PilotModeFromName(recording_.header.pilot).value_or(PilotMode::Autoplay)));
    world.AddSystem(std::make_unique<InputReplay>(world, recording_));
}

int RunReplay(const CommandLine& cl) {
    // Declared before the world so that it is destroyed after it: InputReplay keeps a reference to
    // this session's recording.
    ReplaySession replay;
    if (!replay.Open(cl)) return 1;
    const CommandLine& run = replay.run();
    World world(MakeWorldConfig(run, true));
    replay.RestoreSettings(world);
    replay.AddInput(world);
    std::unique_ptr<TraceObserver> trace;
    if (!OpenTrace(world, run, trace) || !world.LoadSceneNow(run.scene)) return 1;
    int result = 0;
    const std::vector<RecordedFrame>& frames = replay.recording().frames;
    // Frame 0 has no frame before it to hand its level over, so it is set here. In the loop, a
    // level stored with frame 5 is set after frame 4 has run and before frame 4 is traced.
    if (trace && !frames.empty() && frames[0].quality) trace->SetReplayedQuality(*frames[0].quality);
    for (size_t i = 0; i < frames.size(); ++i) {
        world.Frame(frames[i].dt);
        // The level a frame ends at is the one the next frame began with.
        if (trace && i + 1 < frames.size() && frames[i + 1].quality) trace->SetReplayedQuality(*frames[i + 1].quality);
        if (trace) trace->AfterFrame();
        if (!TraceWritten(run, trace.get())) {
            result = 1;
            break;
        }
    }
    world.Quit();
    return result;
}

}  // namespace bs
