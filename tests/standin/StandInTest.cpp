// The engine on its own: this binary links no backend (CMakeLists.txt), so it proves that the
// engine links without platform/backends/, and it runs the engine's navigation on a stand-in
// navmesh: an open field over the walkable colliders' extent, where agents walk straight.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "platform/engine/Backends.h"
#include "platform/engine/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// The whole mesh is one box, lo_ to hi_, and a query clamps to it in x and z at its top. An
// agent's index is its place in agents_, so a single entry is never erased: that would shift the
// indices of those after it.
class OpenField final : public NavMeshBackend {
  public:
    bool Build(const NavBuildInput& input, const NavBuildSettings&, std::string&) override {
        // Both corners start from a real point, so the box does not stretch to the origin; this
        // needs at least one walkable point.
        lo_ = hi_ = input.walkable.front();
        for (Vec3 p : input.walkable) {
            lo_ = glm::min(lo_, p);
            hi_ = glm::max(hi_, p);
        }
        built_ = true;
        return true;
    }
    // Drops the agents too, so indices handed out earlier no longer refer to anything.
    void Clear() override {
        built_ = false;
        agents_.clear();
    }
    bool hasMesh() const override { return built_; }
    int polygonCount() const override { return built_ ? 1 : 0; }
    std::shared_ptr<const void> meshSource() const override { return nullptr; }
    bool NearestPoint(Vec3 p, Vec3, Vec3& out) const override {
        // For a box from -10 to 10 with its top at 0, the point (12, 3, 4) becomes (10, 0, 4). The
        // point is written either way; it counts only when the result is true.
        out = Vec3(std::clamp(p.x, lo_.x, hi_.x), hi_.y, std::clamp(p.z, lo_.z, hi_.z));
        return built_;
    }
    // The field has no obstacles to keep clear of, so the nearest point will do and the float goes
    // unused.
    bool NearestOpenPoint(Vec3 p, Vec3 extents, float, Vec3& out) const override {
        return NearestPoint(p, extents, out);
    }
    bool FindPath(Vec3 from, Vec3 to, Vec3 extents, std::vector<Vec3>& corners) const override {
        corners.clear();
        Vec3 end;
        // The second call overwrites the first, so the one corner returned is the goal brought
        // onto the field. The start is only checked, and a failure leaves corners empty.
        if (!NearestPoint(from, extents, end) || !NearestPoint(to, extents, end)) return false;
        corners.push_back(end);
        return true;
    }
    int AddAgent(Vec3 position, const NavAgentParams& params) override {
        // The target starts at the agent's own position, so a new agent has nothing remaining and
        // no path.
        agents_.push_back({position, position, Vec3(0), params, false});
        return static_cast<int>(agents_.size()) - 1;
    }
    // The slot stays and is not used again; the agent merely stops being moved.
    void RemoveAgent(int index) override { agents_[static_cast<size_t>(index)].moving = false; }
    void SetAgentParams(int index, const NavAgentParams& params) override {
        agents_[static_cast<size_t>(index)].params = params;
    }
    bool RequestMove(int index, Vec3 target) override {
        Walker& a = agents_[static_cast<size_t>(index)];
        a.target = target;
        a.moving = true;
        return true;
    }
    void StopAgent(int index) override {
        Walker& a = agents_[static_cast<size_t>(index)];
        a.moving = false;
        a.velocity = Vec3(0);
    }
    // Unlike StopAgent this leaves moving set, so the next Update gives the agent its velocity
    // back.
    void HaltAgent(int index) override { agents_[static_cast<size_t>(index)].velocity = Vec3(0); }
    void NudgeAgent(int index, Vec3 position) override {
        agents_[static_cast<size_t>(index)].position = position;
    }
    void Update(float dt) override {
        for (Walker& a : agents_) {
            if (!a.moving) continue;
            const Vec3 to = a.target - a.position;
            const float left = glm::length(to);
            // Never past the target: at 3 m/s and 0.1 s a step is 0.3 m, but with 0.2 m left it is
            // 0.2.
            const float step = std::min(left, a.params.maxSpeed * dt);
            // The check on left avoids dividing by zero on the target. Arriving does not clear
            // moving; only StopAgent or RemoveAgent does, so ending the walk is up to the caller.
            a.velocity = left > 0 ? to / left * a.params.maxSpeed : Vec3(0);
            if (left > 0) a.position += to / left * step;
        }
    }
    NavAgentState AgentState(int index) const override {
        const Walker& a = agents_[static_cast<size_t>(index)];
        NavAgentState s;
        s.position = a.position;
        s.velocity = a.velocity;
        s.hasPath = a.moving;
        s.remaining = glm::length(a.target - a.position);
        s.target = a.target;
        return s;
    }

  private:
    struct Walker {
        Vec3 position, target, velocity;
        NavAgentParams params;
        bool moving;
    };
    bool built_ = false;
    Vec3 lo_{0}, hi_{0};
    std::vector<Walker> agents_;
};

// Only navMesh is named, so the other backends keep their defaults and the world has navigation
// but no physics.
const Backends kOpenFieldOnly{
    .navMesh = [] { return std::unique_ptr<NavMeshBackend>(std::make_unique<OpenField>()); }};

std::unique_ptr<World> MakeWorld(const Backends& backends) {
    WorldConfig config;
    config.storage = false;
    // Passed by address: the backends must outlive this call. Both tests keep theirs longer than
    // the world.
    config.backends = &backends;
    return std::make_unique<World>(config);
}

TEST(StandIn, TheEngineRunsWithoutAnyBackend) {
    EXPECT_EQ(RegisteredBackends().physics, nullptr) << "this binary must link no backend";
    const Backends none;
    auto world = MakeWorld(none);
    EXPECT_EQ(world->System<PhysicsSystem>(), nullptr);
    EXPECT_EQ(world->System<NavigationSystem>(), nullptr);
    EXPECT_EQ(world->System<Renderer>(), nullptr);

    SceneObject& crate = world->CreateObject("crate");
    crate.Add<BoxCollider>();
    Rigidbody& body = crate.Add<Rigidbody>();
    NavMeshAgent& agent = world->CreateObject("walker").Add<NavMeshAgent>();
    // Components can be added without their systems; with no navigation the destination is
    // refused.
    EXPECT_FALSE(agent.SetDestination(Vec3(1, 0, 1)));
    crate.SetPosition(Vec3(2, 3, 4));
    for (int i = 0; i < 30; ++i) world->Frame(test::kFrame);
    // Without a physics world the body is its object: it stays where code put it.
    EXPECT_EQ(body.position(), Vec3(2, 3, 4));
    EXPECT_EQ(body.velocity(), Vec3(0));
}

struct StopCase {
    const char* name;
    float stoppingDistance;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // bytes.
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StandInWalk : public ::testing::TestWithParam<StopCase> {};

TEST_P(StandInWalk, AnAgentWalksToItsGoalAndComesToRest) {
    auto world = MakeWorld(kOpenFieldOnly);
    ASSERT_EQ(world->System<PhysicsSystem>(), nullptr);
    NavigationSystem& nav = *world->System<NavigationSystem>();
    SceneObject& floor = world->CreateObject("floor");
    // The box is 1 thick, so centring it at -0.5 puts its top at 0, the height of the walker and
    // the goal.
    floor.SetPosition(Vec3(0, -0.5f, 0));
    auto& box = floor.Add<BoxCollider>();
    box.size = Vec3(20, 1, 20);
    box.walkable = true;
    // Comes after the size and the walkable flag are set, since the mesh is built from them, and
    // before an agent needs it.
    nav.Rebuild();
    ASSERT_TRUE(nav.hasNavMesh());

    SceneObject& walker = world->CreateObject("walker");
    walker.SetPosition(Vec3(-4, 0, -4));
    NavMeshAgent& agent = walker.Add<NavMeshAgent>();
    agent.speed = 3;
    agent.stoppingDistance = GetParam().stoppingDistance;
    const Vec3 goal(4, 0, 4);
    ASSERT_TRUE(agent.SetDestination(goal));

    int frames = 0;
    // Pending counts as under way, so the loop does not end before the path is there; 600 frames
    // is the limit for a walk that never ends.
    for (; frames < 600 && (agent.pathPending() || agent.hasPath()); ++frames) world->Frame(test::kFrame);
    ASSERT_LT(frames, 600) << "never arrived";
    // 11.3 m at 3 m/s: the engine stops the agent as soon as it is within its stopping distance.
    EXPECT_NEAR(frames * test::kFrame, (glm::length(goal - Vec3(-4, 0, -4)) - agent.stoppingDistance) / 3,
                0.05f);
    EXPECT_EQ(agent.velocity(), Vec3(0));
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance + 1e-4f);
    const Vec3 rest = walker.position();
    // The walker moves in whole steps, so it can rest up to one step inside the distance: 0.05 m
    // at 3 m/s if a frame is 1/60 s.
    EXPECT_NEAR(glm::length(rest - goal), agent.stoppingDistance, 0.06f);
    for (int i = 0; i < 30; ++i) world->Frame(test::kFrame);
    EXPECT_EQ(walker.position(), rest) << "an agent at rest stays put";
}

// The case's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Stops, StandInWalk,
                         ::testing::Values(StopCase{"OnTheGoal", 0}, StopCase{"ShortOfTheGoal", 1.5f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace bs
