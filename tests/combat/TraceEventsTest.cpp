// What the run trace writes about the soldiers: shots, hits and deaths, as they happen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Trace.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

// Runs a short duel with a trace attached and reads the trace back: AfterFrame follows each
// simulated frame, the stream collects one JSON object per line, and Events picks those of one
// kind in the order written. A line that is not valid JSON makes the parse throw, which fails the
// test.
std::vector<nlohmann::json> Events(const std::string& text, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == kind) out.push_back(j);
    }
    return out;
}

TEST(TraceEvents, ShotsHitsAndDeathsAreWrittenAsTheyHappen) {
    Battlefield f;
    std::ostringstream out;
    TraceObserver trace(*f.world, out);
    CornermanManager& shooter = f.Spawn(f.green, CreepType::Ranged, Vec3(0, 0, 3));
    CornermanManager& victim = f.Spawn(f.blue, CreepType::Melee, Vec3(0));
    // Each projectile takes 3, so life goes 5, 2, -1: two shots, two hits, one death.
    victim.life = 5;
    Battlefield::Ready(shooter, 10);
    Battlefield::Hold(victim);
    // Five seconds run on past the second hit, so a repeated death line would break the exact
    // counts.
    for (int i = 0; i < 60 * 5; ++i) {
        f.Frames(1);
        trace.AfterFrame();
    }
    const std::string text = out.str();
    auto shots = Events(text, "shot");
    auto hits = Events(text, "hit");
    auto deaths = Events(text, "death");
    ASSERT_EQ(shots.size(), 2u) << text;
    EXPECT_EQ(shots[0]["team"], "Green");
    EXPECT_EQ(shots[0]["id"], shooter.ID);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["team"], "Player");
    EXPECT_EQ(hits[0]["victim"], 1);
    EXPECT_EQ(hits[0]["life"], 2);
    EXPECT_EQ(hits[1]["life"], -1);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["team"], "Player");
    EXPECT_EQ(deaths[0]["type"], "Melee");
    EXPECT_EQ(deaths[0]["id"], 1);
}

}  // namespace
}  // namespace bs::test
