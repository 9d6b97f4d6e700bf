// The novice pilot: a first-time player's slow start, rough aim and short trips, played from dice
// of its own, so that it never moves the game's own random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "agents/AIManager.h"
#include "app/Trace.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "pilot/Pilot.h"
#include "platform/kit/TwinStickMotor.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

using test::kFrame;

// The real scene on level 1, headless, with one pilot.
struct Round {
    Round(uint32_t seed, PilotMode mode) {
        WorldConfig c;
        c.headless = true;
        c.seed = seed;
        c.dataDir = data.path();
        c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
        world = std::make_unique<World>(c);
        world->settings.SetInt(names::kLevelKey, 1);
        pilot = &world->AddSystem(std::make_unique<Pilot>(*world, mode));
        if (!world->LoadSceneNow("1")) return;
        if (MyGameManager* m = world->FindFirst<MyGameManager>()) blue = m->blueAIManager.Get();
    }
    // The next draw the world's generator would give, without taking it.
    uint32_t NextGameDraw() const {
        Random copy = world->random;
        return copy.Next();
    }
    void Frame() { world->Frame(kFrame); }

    test::TempDir data;
    std::unique_ptr<World> world;
    Pilot* pilot = nullptr;
    AIManager* blue = nullptr;
};

float Degrees(Vec2 a, Vec2 b) {
    const float c = glm::dot(a, b) / (glm::length(a) * glm::length(b));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

TEST(NovicePilot, StartsLateAndNeverTakesADrawFromTheGame) {
    // Beside an idle pilot on the same seed, the world's generator gives the same draw every
    // frame until the novice first moves: its start wait, drawn meanwhile, came from its own dice.
    float firstMoves[4] = {};
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        Round novice(seed, PilotMode::Novice), idle(seed, PilotMode::Idle);
        ASSERT_TRUE(novice.blue && idle.blue);
        double tapAt = -1;
        for (int f = 0; f < 6 * 60 && novice.world->input.joystick == Vec2(0); ++f) {
            ASSERT_EQ(novice.NextGameDraw(), idle.NextGameDraw()) << "frame " << f;
            novice.Frame();
            idle.Frame();
            if (tapAt < 0 && novice.pilot->taps() > 0) tapAt = novice.world->time.time - kFrame;
        }
        ASSERT_GE(tapAt, 0);
        firstMoves[seed - 1] = static_cast<float>(novice.world->time.time - tapAt);
        EXPECT_GE(firstMoves[seed - 1], 1.5f - 2 * kFrame);
        EXPECT_LE(firstMoves[seed - 1], 4.0f + 2 * kFrame);
    }
    EXPECT_NE(firstMoves[0], firstMoves[1]) << "the wait is drawn, not fixed";
}

TEST(NovicePilot, ARoundRepeatsExactlyFromItsSeed) {
    std::string traces[2];
    for (std::string& text : traces) {
        Round r(5, PilotMode::Novice);
        ASSERT_TRUE(r.blue);
        std::ostringstream out;
        TraceObserver trace(*r.world, out);
        for (int f = 0; f < 40 * 60; ++f) {
            r.Frame();
            trace.AfterFrame();
        }
        text = out.str();
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_NE(traces[0].find(R"("event":"chop","team":"Player")"), std::string::npos) << "it got to work";
}

TEST(NovicePilot, AimsWithinFifteenDegreesOfItsWayAndHoldsEachAimHalfASecond) {
    // Each fresh aim (a stick that changes while it walks on) is off the way it sees by at most
    // 15 degrees, some by more than a couple; and it looks again only every half second. (A
    // step aside from something in its way is no aim.)
    int fresh = 0, rough = 0;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        Round r(seed, PilotMode::Novice);
        ASSERT_TRUE(r.blue);
        TwinStickMotor& motor = *r.blue->stickMotor;
        const MyGameManager& match = *r.world->FindFirst<MyGameManager>();
        Vec2 last(0);
        double lastChange = -1;
        bool sidestepped = false;
        for (int f = 0; f < 60 * 60 && (match.gameState == GameState::Start || match.gameState == GameState::None);
             ++f) {
            const Vec3 seen = r.blue->gameObject().position();
            r.Frame();
            const Vec2 stick = r.world->input.joystick;
            const double now = r.world->time.time;
            const bool walking = r.pilot->goal() != PilotGoal::Wait && !r.pilot->sidestepping() && !sidestepped;
            sidestepped = r.pilot->sidestepping();
            if (stick != Vec2(0) && last != Vec2(0) && stick != last && walking) {
                EXPECT_GE(now - lastChange, 0.5 - 1e-3) << "at " << now;
                // (The camera may have turned a little in the frame since the pilot looked.)
                if (const Vec2 way = motor.StickToward(r.pilot->waypoint() - seen); way != Vec2(0)) {
                    const float off = Degrees(stick, way);
                    EXPECT_LE(off, 16.0f) << "at " << now;
                    ++fresh;
                    rough += off > 2;
                }
            }
            if (stick != last) lastChange = now;
            last = stick;
        }
    }
    EXPECT_GE(fresh, 10);
    EXPECT_GE(rough, fresh / 3);
}

}  // namespace
}  // namespace bs
