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

// Plays a session the way the window does: frame times that wander around 1/60 s (drawn
// offscreen when `drawn`, as a window's run is, renderer and all).
void PlaySession(const CommandLine& cl, int frames, bool drawn = false) {
    if (drawn) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    World world(MakeWorldConfig(cl, !drawn));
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
        cl.dataDir = data.path().string();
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

// A session that starts from saved settings (the first-round hints done) replays from them:
// its trace has no hint lines, and neither has the replay's, whatever the player's own saves.
TEST_F(RecordReplay, TheReplayStartsFromTheSettingsTheSessionStartedFrom) {
    data.Write("settings.json", R"({"hints.done":1,"level":2})");
    const CommandLine cl = Session("hinted", std::nullopt);
    PlaySession(cl, 60 * 8);
    const std::string recorded = test::ReadText(cl.trace);
    ASSERT_NE(recorded.find("\"gameState\":\"Start\""), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("\"event\":\"hint\""), std::string::npos) << "the hints were done";
    EXPECT_EQ(Replay(cl.record, "hinted"), recorded);
}

// A drawn session's trace has its renderer's quality line; the headless replay, which has no
// renderer, gives it from the recording.
TEST_F(RecordReplay, TheReplayOfADrawnSessionGivesItsQualityLines) {
    CommandLine cl = Session("drawn", std::nullopt);
    cl.width = 160;
    cl.height = 288;
    PlaySession(cl, 60 * 3, true);
    const std::string recorded = test::ReadText(cl.trace);
    ASSERT_NE(recorded.find("\"event\":\"quality\""), std::string::npos) << recorded;
    EXPECT_EQ(Replay(cl.record, "drawn"), recorded);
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
    const std::string header = "{\"recording\":1,\"seed\":1,\"scene\":\"1\",\"level\":1,\"width\":540,\"height\":960}\n";
    auto frame = [](const std::string& dt, const std::string& mouse = "[0,0]") {
        return "{\"dt\":" + dt + ",\"in\":{\"mouse\":" + mouse + ",\"screen\":[540,960]}}\n";
    };
    struct Case {
        const char* name;
        std::string text;  // nullptr-like empty: no file at all
        const char* says;  // besides the file's name
    };
    const Case cases[] = {
        {"a header cut short", "{\"recording\":1,\"seed\":1}\n", "bad.rec:1"},
        {"no file", "", "cannot read"},
        // The recorder writes frames of some time up to the world's longest step, 1/3 s.
        {"a frame back in time", header + frame("0.016") + frame("-1"), "bad.rec:3: dt -1 is outside 0 < dt <= 1/3 s"},
        {"a frame of no time", header + frame("0"), "bad.rec:2: dt 0 is outside"},
        {"a frame of five seconds", header + frame("5"), "bad.rec:2: dt 5 is outside"},
        {"a frame no float holds", header + frame("1e308"), "bad.rec:2: number out of range"},
        {"a mouse no float holds", header + frame("0.016", "[1e300,0]"), "bad.rec:2: number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = c.text.empty() ? dir.path() / "missing.rec" : dir.Write("bad.rec", c.text);
        CommandLine cl;
        cl.replay = file.string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunReplay(cl), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(file.filename().string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

TEST_F(RecordReplay, AFrameLongerThanTheLongestStepIsRecordedAsThatStep) {
    CommandLine cl = Session("long", PilotMode::Autoplay);
    cl.input.clear();
    {
        World world(MakeWorldConfig(cl, true));
        ASSERT_TRUE(AddSessionInput(world, cl));
        ASSERT_TRUE(world.LoadSceneNow(cl.scene));
        for (float dt : {1.0f / 60.0f, 2.5f, 1.0f / 60.0f}) world.Frame(dt);
        world.Quit();
    }
    Recording r;
    std::string error;
    ASSERT_TRUE(LoadRecording(cl.record, r, error)) << error;
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[1].dt, 1.0f / 3.0f);
}

}  // namespace
}  // namespace bs
