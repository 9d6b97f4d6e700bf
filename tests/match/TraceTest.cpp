// The run trace: one JSON line per scene copy, game state change and health tower appearance.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Trace.h"
#include "tests/match/MatchFixture.h"

namespace bs {
namespace {

// Runs a match in a test world with a trace observer writing to a string stream, then parses that
// text and compares the events with an expected sequence. The observer is made before the level
// loads, so the load's own scene event is in the text, and it is told after each frame. Text that
// is not valid JSON makes the parser throw, which fails the test.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(Trace, ReportsTheLevelCopyEveryStateChangeAndTheHealthTowerOnce) {
    test::MatchWorld w;
    std::ostringstream out;
    TraceObserver trace(*w, out);
    ASSERT_TRUE(w.Load());
    auto frames = [&](int n, float dt) {
        for (int i = 0; i < n; ++i) {
            w->Frame(dt);
            trace.AfterFrame();
        }
    };
    frames(2, 0.25f);
    // The touch is in place for the third frame, so the Start event is expected at frame 3.
    w->input.touchCount = 1;
    w->input.touches[0].phase = TouchPhase::Began;
    w->input.firstTouchBeganSinceStep = true;
    frames(1, 0.25f);
    w->input.touchCount = 0;
    // Three frames of 1/60 s add 0.05 s, enough to take a clock at 29.99 past 30.
    w.panel()->time = 29.99f;
    frames(3, 1.0f / 60);
    w.manager()->gameState = GameState::Lose;
    w.loader()->lose = true;
    frames(14, 0.25f);  // past the reload

    // The workers' own events are checked with the workers; this is about the match.
    auto lines = Lines(out.str());
    std::erase_if(lines, [](const nlohmann::json& l) {
        const std::string e = l.value("event", "");
        return e != "scene" && e != "state" && e != "hptower";
    });
    std::vector<std::string> events;
    for (auto& l : lines) {
        ASSERT_TRUE(l.contains("t") && l.contains("frame") && l.contains("event")) << l.dump();
        std::string e = l["event"];
        // Joining the state to the event, as in state:Start, lets one list check both order and
        // values.
        if (e == "state") e += ":" + l["gameState"].get<std::string>();
        if (e == "scene") {
            EXPECT_EQ(l["name"], "1");
            EXPECT_EQ(l["level"], 1);
        }
        events.push_back(e);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"scene", "state:Start", "hptower", "state:Lose", "scene",
                                                "state:None"}));
    ASSERT_EQ(lines.size(), 6u);
    // Three frames of 0.25 s give 0.75, which is exact in binary.
    EXPECT_EQ(lines[1]["frame"], 3);
    EXPECT_DOUBLE_EQ(lines[1]["t"].get<double>(), 0.75);
}

}  // namespace
}  // namespace bs
