// Whole rounds of the real level, headless: the player's worker walked by a stick script, and
// the computer's workers left to themselves at the frame times of slow, common and fast screens.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Trace.h"
#include "combat/CornermanManager.h"
#include "match/GameNames.h"
#include "match/Nexus.h"
#include "platform/physics/Collider.h"
#include "platform/ui/TextLabel.h"
#include "presentation/BricksFall.h"
#include "tests/agents/AgentWorld.h"

namespace bs {
namespace {

// From the blue worker's start: up to the nearest of its towers (it starts chopping on its own
// within reach), wait out the three blows, then down-left onto its melee pad.
constexpr const char* kWalkToTowerAndPad = "tap@0.5 stick@1:0.35,0.94:0.44 stick@6:-0.88,-0.47:0.9";

TEST(Play, ThePlayersWorkerChopsItsNearestTowerAndFillsAtItsMeleePad) {
    test::AgentWorld a(kWalkToTowerAndPad);
    ASSERT_TRUE(a.ok());
    AIManager& w = *a.blue;
    a.Run(2);
    EXPECT_EQ(w.playState, PlayState::Collect) << "chopping began at the tower";
    a.Run(3.5f);
    EXPECT_EQ(w.collectedBricks, 3);
    EXPECT_EQ(w.playState, PlayState::GoToCollect) << "released when the tower fell";
    a.Run(3);
    ASSERT_EQ(w.creeps.size(), 1u);
    EXPECT_EQ(w.creeps[0]->Get<CornermanManager>()->creepType, CreepType::Melee);
    EXPECT_EQ(w.creeps[0]->Get<CornermanManager>()->ID, 1);
    EXPECT_EQ(a.m->blueMeleeCreepText->text, "1");
    EXPECT_EQ(w.collectedBricks, 0);
}

TEST(Play, WalkingIntoTheWaterLosesTheRound) {
    test::AgentWorld a("tap@0.5 stick@1:-1,0:3");
    ASSERT_TRUE(a.ok());
    a.Run(3);
    EXPECT_EQ(a.m->gameState, GameState::Lose);
    EXPECT_TRUE(a.blue->fell);
    a.Run(0.5f);
    EXPECT_LT(a.blue->gameObject().position().y, -0.5f) << "the worker drops once the ground is gone";
    ASSERT_TRUE(a.loader->endText);
    EXPECT_TRUE(a.loader->endText->gameObject().activeSelf());
    EXPECT_EQ(a.loader->endText->text, "FAILED!");
}

TEST(Play, WalkingIntoACrateWithALoadSpillsIt) {
    // Chop the nearest tower as above, then head up-right into the crate in the middle.
    test::AgentWorld a("tap@0.5 stick@1:0.35,0.94:0.44 stick@4.2:0.8,0.6:1.4");
    ASSERT_TRUE(a.ok());
    a.Run(4.1f);
    EXPECT_EQ(a.blue->collectedBricks, 3);
    a.Run(1.5f);
    EXPECT_EQ(a.blue->collectedBricks, 0);
    EXPECT_EQ(a.blue->engel, 1);
    EXPECT_TRUE(a.world->FindFirst<BricksFall>());
}

TEST(Play, StumblingWithALoadSpillsItAndTheWorkerGetsUp) {
    struct Case {
        int stacks;
        bool spills;
    };
    for (const Case& c : {Case{3, true}, Case{2, false}}) {
        SCOPED_TRACE(c.stacks);
        test::AgentWorld a;
        ASSERT_TRUE(a.ok());
        a.Run(0.6f);
        AIManager& w = *a.blue;
        w.collectedBricks = c.stacks;
        for (int s = 0; s < c.stacks; ++s) w.collectedBricksBehind[size_t(s)]->SetActive(true);
        SceneObject* crate = a.world->FindAllWithTag(tags::kEngel).front();
        Collider* trip = nullptr;
        for (SceneObject* o : a.world->FindAllWithTag(tags::kEngel))
            if (auto* col = o->Get<Collider>(); col && col->isTrigger) trip = col;
        ASSERT_TRUE(crate && trip);
        w.OnTrigger(*trip);
        EXPECT_EQ(w.collectedBricks, c.spills ? 0 : c.stacks);
        EXPECT_EQ(w.fell, c.spills);
        EXPECT_EQ(w.collectedBricksBehind[0]->activeSelf(), !c.spills);
        EXPECT_EQ(a.world->FindFirst<BricksFall>() != nullptr, c.spills);
        a.Run(2);
        EXPECT_FALSE(w.fell) << "up again after the fall";
        EXPECT_EQ(w.engel, 0);
    }
}

// Reads a trace into lines.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct Rate {
    const char* name;
    float frameTime;
};

class Unattended : public ::testing::TestWithParam<Rate> {};

TEST_P(Unattended, TheComputersWorkersKeepGoingAndOnlyGreenSpawns) {
    // 75 s of a round nobody plays: no computer worker stays in one state for over 60 s, green's
    // soldiers keep coming, yellow and purple chop and regrow but spawn nothing, and the count
    // labels match the soldiers standing.
    constexpr float kSeconds = 75;
    test::AgentWorld a("tap@0.5", GetParam().frameTime);
    ASSERT_TRUE(a.ok());
    // Green's soldiers would take the idle player's core well before 75 s.
    a.blue->myNexus->life = 1e6f;
    std::ostringstream out;
    TraceObserver trace(*a.world, out);
    const int frames = int(kSeconds / GetParam().frameTime);
    for (int i = 0; i < frames; ++i) {
        a.world->Frame(GetParam().frameTime);
        trace.AfterFrame();
    }
    ASSERT_EQ(a.m->gameState, GameState::Start);

    std::map<std::string, std::pair<std::string, double>> since;  // team -> state, since when
    std::map<std::string, std::vector<double>> spawns;
    std::map<std::string, int> chops, regrows;
    bool healed = false;
    for (auto& l : Lines(out.str())) {
        const std::string e = l["event"];
        const double t = l["t"];
        if (!l.contains("team")) continue;
        const std::string team = l["team"];
        if (e == "play") {
            if (team != "Player" && since.contains(team)) {
                EXPECT_LE(t - since[team].second, 60) << team << " stayed " << since[team].first;
            }
            since[team] = {l["state"], t};
        } else if (e == "spawn") {
            spawns[team].push_back(t);
        } else if (e == "chop") {
            ++chops[team];
        } else if (e == "regrow") {
            ++regrows[team];
        } else if (e == "core" && l["life"] == 50) {
            healed = true;
        }
    }
    for (auto& [team, state] : since) {
        if (team != "Player") {
            EXPECT_LE(kSeconds - state.second, 60) << team << " stuck in " << state.first;
        }
    }
    ASSERT_GE(spawns["Green"].size(), 5u);
    EXPECT_LE(spawns["Green"].front() - 0.5, 25) << "the first green soldier";
    EXPECT_EQ(spawns.count("Yellow") + spawns.count("Purple"), 0u);
    for (const char* team : {"Yellow", "Purple"}) {
        EXPECT_GE(chops[team], 9) << team;
        EXPECT_GE(regrows[team], 1) << team;
    }
    EXPECT_TRUE(healed) << "a computer worker took the health tower";
    EXPECT_FALSE(a.m->crossImage->activeSelf()) << "and its notice went with it";

    int melee = 0, ranged = 0;
    for (auto& s : a.green->creeps) (s->Get<CornermanManager>()->creepType == CreepType::Melee ? melee : ranged)++;
    EXPECT_EQ(a.green->meleeCount, melee);
    EXPECT_EQ(a.green->rangedCount, ranged);
    // A label shows its count from the first soldier of its kind on.
    if (melee) {
        EXPECT_EQ(a.m->greenMeleeCreepText->text, std::to_string(melee));
    }
    if (ranged) {
        EXPECT_EQ(a.m->greenRangedCreepText->text, std::to_string(ranged));
    }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, Unattended,
                         ::testing::Values(Rate{"At30", 1.0f / 30}, Rate{"At60", 1.0f / 60},
                                           Rate{"At144", 1.0f / 144}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Play, ASeededRoundTracesTheSameTwice) {
    std::string traces[2];
    for (auto& text : traces) {
        test::AgentWorld a("tap@0.5 stick@1:0.35,0.94:0.44 stick@6:-0.88,-0.47:0.9");
        ASSERT_TRUE(a.ok());
        std::ostringstream out;
        TraceObserver trace(*a.world, out);
        for (int i = 0; i < 45 * 60; ++i) {
            a.world->Frame(test::kFrame);
            trace.AfterFrame();
        }
        text = out.str();
    }
    EXPECT_GT(Lines(traces[0]).size(), 100u);
    EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
}  // namespace bs
