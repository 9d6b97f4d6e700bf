// Record and replay: a recorded session played back headless gives the trace the session gave,
// with uneven frame times as a window has them, with the pilot, and with the tap left out a
// different one (so the replay really plays the recorded input).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Recording.h"
#include "app/Session.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// Plays a session the way the window does: frame times that wander around 1/60 s.
void PlaySession(const CommandLine& cl, int frames) {
    World world(MakeWorldConfig(cl, true));
    StoreLevel(world, cl.level);
    ASSERT_TRUE(AddSessionInput(world, cl));
    std::unique_ptr<TraceObserver> trace;
    ASSERT_TRUE(OpenTrace(world, cl, trace));
    ASSERT_TRUE(world.LoadSceneNow(cl.scene));
    for (int f = 0; f < frames; ++f) {
        const float dt = (f % 7 == 3) ? 0.05f : (f % 5 == 0 ? 0.0123f : 1.0f / 60.0f);
        world.Frame(dt);
        if (trace) trace->AfterFrame();
    }
    world.Quit();
}

class RecordReplay : public ::testing::Test {
protected:
    // A session played by `pilot`, or by a script when there is none.
    CommandLine Session(const std::string& name, std::optional<PilotMode> pilot) const {
        CommandLine cl;
        cl.headless = true;
        cl.seed = 5;
        cl.level = 2;
        // A folder of its own: a replay starts from no saves, so the session must too (an earlier
        // session's saved end of the hints would leave them out of this one).
        cl.dataDir = (data.path() / name).string();
        cl.autoplay = pilot.has_value();
        cl.pilot = pilot.value_or(PilotMode::Autoplay);
        cl.input = pilot ? "" : "tap@0.5 stick@1:1,0:1.5 stick@3:0,-1:1 drag@5:100,800>300,800:0.5";
        cl.record = (dir.path() / (name + ".rec")).string();
        cl.trace = (dir.path() / (name + ".trace")).string();
        return cl;
    }
    std::string Replay(const fs::path& recording, const std::string& name) const {
        CommandLine cl;
        cl.replay = recording.string();
        cl.trace = (dir.path() / (name + ".replayed")).string();
        EXPECT_EQ(RunReplay(cl), 0);
        return test::ReadText(cl.trace);
    }
    test::TempDir dir, data;
};

TEST_F(RecordReplay, TheReplayGivesTheRecordedRunsTrace) {
    // The replay runs the pilot the recording names, so that its trace lines come back too.
    const std::pair<const char*, std::optional<PilotMode>> players[] = {
        {"script", std::nullopt}, {"pilot", PilotMode::Autoplay}, {"novice", PilotMode::Novice}};
    for (const auto& [name, pilot] : players) {
        SCOPED_TRACE(name);
        const CommandLine cl = Session(name, pilot);
        PlaySession(cl, 60 * 32);
        const std::string recorded = test::ReadText(cl.trace);
        ASSERT_NE(recorded.find("\"gameState\":\"Start\""), std::string::npos) << recorded;
        // Long enough to cover the fights: the health tower at 30 s, or an earlier end of the round.
        ASSERT_TRUE(recorded.find("hptower") != std::string::npos ||
                    recorded.find("\"gameState\":\"Lose\"") != std::string::npos ||
                    recorded.find("\"gameState\":\"Win\"") != std::string::npos)
            << "the session reaches the health tower or the round's end";
        EXPECT_EQ(Replay(cl.record, name), recorded);
    }
}

TEST_F(RecordReplay, AReplayWithoutTheTapDoesNotStartTheRound) {
    const CommandLine cl = Session("script", std::nullopt);
    PlaySession(cl, 60 * 3);
    Recording rec;
    std::string error;
    ASSERT_TRUE(LoadRecording(cl.record, rec, error)) << error;
    ASSERT_EQ(rec.header.level, 2);
    ASSERT_EQ(rec.header.seed, 5u);
    // Drop every touch (and the mouse button it doubles as) from the recording.
    std::ifstream in(cl.record);
    std::string line, edited;
    std::getline(in, line);
    edited = line + "\n";
    while (std::getline(in, line)) {
        auto frame = nlohmann::json::parse(line);
        for (const char* key : {"touches", "began", "held", "down", "up"}) frame["in"].erase(key);
        frame.erase("taps");
        edited += frame.dump() + "\n";
    }
    const fs::path untapped = dir.path() / "untapped.rec";
    std::ofstream(untapped) << edited;
    const std::string replayed = Replay(untapped, "untapped");
    EXPECT_EQ(replayed.find("\"gameState\":\"Start\""), std::string::npos) << replayed;
    EXPECT_NE(replayed.find("\"event\":\"scene\""), std::string::npos);
}

TEST_F(RecordReplay, AnUnreadableRecordingIsOneLine) {
    const fs::path bad = dir.Write("bad.rec", "{\"recording\":1,\"seed\":1}\n");
    for (const fs::path& file : {bad, dir.path() / "missing.rec"}) {
        CommandLine cl;
        cl.replay = file.string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunReplay(cl), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(file.filename().string()), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace bs
