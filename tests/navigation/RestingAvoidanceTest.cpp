// Agents stopped with no move target are left out of the crowd's obstacle avoidance, whose answer
// for them can only be zero. Here the same walks run in two crowds, one that does so and one that
// avoids for every agent every time, and every agent must be where it is in the other, with the
// same velocity, bit for bit, every frame: agents resting by a doorway, on a wall's edge and in
// the open with a walker coming straight at it at full speed, one walking through the doorway
// past another, one coming to rest right beside another, a resting agent made narrower, halted
// and sent off again.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/navigation/NavMeshBackend.h"

namespace bs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

NavBuildInput Ground() {
    NavBuildInput in;
    const Vec3 a(-10, 0, -10), b(-10, 0, 10), c(10, 0, 10), d(10, 0, -10);  // counter-clockwise from above
    in.walkable = {a, b, c, a, c, d};
    // A wall across the middle (z in [-0.5, 0.5]) with a doorway in it (x in [-1.1, 1.1]) too
    // narrow for two agents side by side once the mesh keeps an agent's radius off the jambs.
    in.blockedBoxes = {Vec3(-10, -1, -0.5f), Vec3(-1.1f, 2, 0.5f), Vec3(1.1f, -1, -0.5f), Vec3(10, 2, 0.5f)};
    return in;
}

// One step of the walks: at `frame`, agent `agent` does `what`.
struct Event {
    int frame;
    int agent;
    enum What { Go, Stop, Halt, Narrow, Nudge } what;
    Vec3 at{0};
};

bool SameBits(const NavAgentState& a, const NavAgentState& b) {
    return std::memcmp(&a.position, &b.position, sizeof(Vec3)) == 0 &&
           std::memcmp(&a.velocity, &b.velocity, sizeof(Vec3)) == 0 && a.planning == b.planning &&
           a.hasPath == b.hasPath && a.failed == b.failed && std::memcmp(&a.remaining, &b.remaining, sizeof(float)) == 0;
}

TEST(RestingAvoidanceTest, SkippedAvoidanceMatchesTheCrowdsOwnBitForBit) {
    const NavBuildInput input = Ground();
    const NavBuildSettings settings;
    std::unique_ptr<NavMeshBackend> crowds[2] = {MakeDetourNavMeshBackend(true), MakeDetourNavMeshBackend(false)};
    const Vec3 starts[] = {{0, 0, 3}, {0, 0, -8}, {-6, 0, 3}, {3, 0, -3}, {6, 0, 6}, {-9, 0, 5}};
    std::vector<int> agents[2];
    for (int c = 0; c < 2; ++c) {
        std::string error;
        ASSERT_TRUE(crowds[c]->Build(input, settings, error)) << error;
        for (Vec3 s : starts) {
            agents[c].push_back(crowds[c]->AddAgent(s, NavAgentParams{0.4f, 2, 3.5f, 12}));
            ASSERT_GE(agents[c].back(), 0);
        }
    }
    const Event events[] = {
        // One rests just past the doorway; another walks through it and on past that one.
        {0, 0, Event::Go, {0, 0, 1.6f}},
        {90, 1, Event::Go, {0, 0, -6}},
        {200, 1, Event::Go, {0, 0, 6}},
        // One rests, then is put on the wall's edge.
        {0, 2, Event::Go, {-5, 0, 2}},
        {150, 2, Event::Nudge, {-5, 0, 0}},
        // One comes to rest right beside the one in the doorway, which is then made narrower,
        // halted and sent off again.
        {0, 3, Event::Go, {0.2f, 0, -2}},
        {420, 3, Event::Go, {0.9f, 0, 1.6f}},
        {520, 0, Event::Narrow},
        {560, 0, Event::Halt},
        {600, 3, Event::Stop},
        {640, 0, Event::Go, {-6, 0, 2}},
        {700, 2, Event::Nudge, {-5, 0, 0}},
        // One is stopped in the open; another, already at full speed, comes straight at it and
        // passes close by.
        {0, 4, Event::Go, {6, 0, 5}},
        {60, 4, Event::Stop},
        {100, 5, Event::Go, {9, 0, 5}},
    };
    int resting = 0, skipped = 0;
    for (int frame = 0; frame < 900; ++frame) {
        for (const Event& e : events) {
            if (e.frame != frame) continue;
            for (int c = 0; c < 2; ++c) {
                NavMeshBackend& crowd = *crowds[c];
                const int index = agents[c][static_cast<size_t>(e.agent)];
                switch (e.what) {
                    case Event::Go: ASSERT_TRUE(crowd.RequestMove(index, e.at)); break;
                    case Event::Stop: crowd.StopAgent(index); break;
                    case Event::Halt: crowd.HaltAgent(index); break;
                    case Event::Narrow: crowd.SetAgentParams(index, NavAgentParams{0.25f, 2, 3.5f, 12}); break;
                    case Event::Nudge: crowd.NudgeAgent(index, e.at); break;
                }
            }
        }
        for (int c = 0; c < 2; ++c) {
            crowds[c]->Update(kDt);
            if (c == 0) skipped += crowds[c]->restingSkipped();
            // Arrived agents are set down on their goals and stopped, as the navigation system does.
            for (int index : agents[c]) {
                const NavAgentState st = crowds[c]->AgentState(index);
                if (!st.hasPath || st.remaining > 0.05f) continue;
                crowds[c]->NudgeAgent(index, st.target);
                crowds[c]->StopAgent(index);
            }
        }
        for (size_t i = 0; i < agents[0].size(); ++i) {
            const NavAgentState skipping = crowds[0]->AgentState(agents[0][i]);
            const NavAgentState fresh = crowds[1]->AgentState(agents[1][i]);
            ASSERT_TRUE(SameBits(skipping, fresh)) << "agent " << i << " at frame " << frame;
            if (!skipping.hasPath && !skipping.planning && skipping.velocity == Vec3(0)) ++resting;
        }
    }
    EXPECT_GT(resting, 900) << "the walks must have agents at rest";
    EXPECT_GT(skipped, 1000) << "the resting agents must have been left out of the avoidance";
    EXPECT_EQ(crowds[1]->restingSkipped(), 0);
}

}  // namespace
}  // namespace bs
