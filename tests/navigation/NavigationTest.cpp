// Agents on a navmesh built from box colliders: a 20 x 20 m floor and, where a test needs one, a
// 6 m wall across the straight line between start and goal.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// Builds navmeshes from colliders in a test world and moves agents over them by running real
// frames. Colliders have to be set up before Rebuild, the step that turns them into a mesh; an
// agent is then given a destination and walks as frames pass. Several tests swap a second world
// into the fixture so that each case starts without leftovers, while the helpers keep working on
// whichever world is in place. Other tests cover refused builds, a full crowd and levels loaded in
// turn. The frame limit turns a walk that never ends into a failure instead of a hang.
constexpr int kMaxFrames = 900;  // 15 s of game time: far more than any walk here needs

// The wall's footprint: x in [-3, 3], z in [-0.5, 0.5].
const Vec3 kWallCentre{0, 1, 0};
const Vec3 kWallSize{6, 2, 1};

// A floor given as one flat square (no box below it) in either winding, as imported meshes
// come: the navmesh must treat both as walkable from above.
class SquareFloor : public Collider {
public:
    // Read when the triangles are collected, so it has to be set before Rebuild.
    bool clockwise = false;
    // The argument is ignored: the shape has a fixed size, a slab 0.1 m thick that covers the same
    // 20 x 20 m as the triangles.
    ColliderShape Shape(Vec3) const override {
        ColliderShape s;
        s.halfExtents = Vec3(10, 0.05f, 10);
        return s;
    }
    // Adds two triangles that share the diagonal a-c. The other winding swaps the last two corners
    // of each, so the area is the same and only the facing differs. The corners are already world
    // coordinates; the object's position is not applied.
    void AppendWorldTriangles(std::vector<Vec3>& out) const override {
        Vec3 a(-10, 0, -10), b(-10, 0, 10), c(10, 0, 10), d(10, 0, -10);  // counter-clockwise from above
        if (clockwise)
            out.insert(out.end(), {a, c, b, a, d, c});
        else
            out.insert(out.end(), {a, b, c, a, c, d});
    }
};
BS_REGISTER_COMPONENT(SquareFloor)

class NavigationTest : public ::testing::Test {
protected:
    // Takes the full size, not half extents, and marks the box as ground, obstacle or neither. It
    // does not build a mesh; the test calls Rebuild once its boxes are in place.
    BoxCollider& Box(const char* name, Vec3 centre, Vec3 size, bool walkable, bool obstacle) {
        SceneObject& o = w->CreateObject(name);
        o.SetPosition(centre);
        auto& box = o.Add<BoxCollider>();
        box.size = size;
        box.walkable = walkable;
        box.navObstacle = obstacle;
        return box;
    }
    // With its centre at -0.5 and a height of 1, the top lies at y = 0, the height that the tests
    // expect agents to walk at.
    void Floor() { Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), true, false); }
    void Wall() { Box("wall", kWallCentre, kWallSize, false, true); }

    // The position is set before the component is added, because an agent looks for its place on
    // an existing mesh when it is added. The other way round it would be placed from the object's
    // initial position.
    NavMeshAgent& Agent(Vec3 at) {
        SceneObject& o = w->CreateObject("agent");
        o.SetPosition(at);
        return o.Add<NavMeshAgent>();
    }
    // Looked up on each call rather than kept, because some tests swap the world and a stored
    // reference would then belong to the wrong one.
    NavigationSystem& Nav() { return *w->System<NavigationSystem>(); }

    // The pending check matters because a newly set destination waits for the next frame to get
    // its path. An agent that was never given a destination can count as arrived too, so callers
    // first assert that SetDestination succeeded.
    static bool Arrived(const NavMeshAgent& a) { return !a.pathPending() && !a.hasPath(); }

    // Runs frames until the agent arrives; false if it never does.
    bool WalkUntilArrived(NavMeshAgent& a, int* frames = nullptr) {
        // A frame runs before each check, so the reported count is at least 1. The count is
        // written only on success.
        for (int i = 0; i < kMaxFrames; ++i) {
            w.Frames(1);
            if (Arrived(a)) {
                if (frames) *frames = i + 1;
                return true;
            }
        }
        return false;
    }

    test::TestWorld w;
};

struct StopCase {
    const char* name;
    float stoppingDistance;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
    // of its raw bytes.
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

// Adds the stopping distance as a parameter in a class of its own, so tests on the plain fixture
// still run once each.
class NavigationStopTest : public NavigationTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(NavigationStopTest, WalksAroundTheWallAndComesToRest) {
    Floor();
    Wall();
    Nav().Rebuild();
    ASSERT_TRUE(Nav().hasNavMesh());

    // Start and goal both have x = 0 on opposite sides of the wall, so the straight line between
    // them is blocked.
    NavMeshAgent& a = Agent(Vec3(0, 0, -4));
    a.stoppingDistance = GetParam().stoppingDistance;
    ASSERT_TRUE(a.isOnNavMesh());
    const Vec3 goal(0, 0, 4);
    ASSERT_TRUE(a.SetDestination(goal));
    // The path is not worked out inside SetDestination. It is pending until a frame runs, and the
    // loop below checks that the first frame settles it.
    EXPECT_TRUE(a.pathPending());
    EXPECT_NEAR(glm::length(a.destination() - goal), 0, 0.05f);

    float widest = 0;
    bool arrived = false;
    for (int i = 0; i < kMaxFrames && !arrived; ++i) {
        w.Frames(1);
        Vec3 p = a.gameObject().position();
        // Never inside the wall's footprint, and on the floor's surface all the way.
        EXPECT_FALSE(std::abs(p.x) < 3 && std::abs(p.z) < 0.5f) << "frame " << i << " at " << p.x << "," << p.z;
        EXPECT_NEAR(p.y, 0, 0.25f);
        widest = std::max(widest, std::abs(p.x));
        if (i == 0) {
            EXPECT_FALSE(a.pathPending());
        }
        arrived = Arrived(a);
    }
    ASSERT_TRUE(arrived);
    EXPECT_GT(widest, 3.0f) << "the path must bend round the wall's end";
    EXPECT_FALSE(a.pathPending());
    EXPECT_LE(a.remainingDistance(), a.stoppingDistance + 1e-4f);
    EXPECT_EQ(a.velocity(), Vec3(0));
    float fromGoal = glm::length(a.gameObject().position() - goal);
    EXPECT_LE(fromGoal, a.stoppingDistance + 0.05f);
    // For a distance of 1.5 the agent must rest between 0.75 and 1.55 m from the goal. With a
    // distance of 0 there is no early stop to prove, so the check is left out.
    if (a.stoppingDistance > 0) {
        EXPECT_GT(fromGoal, a.stoppingDistance * 0.5f) << "stopped early, short of the goal";
    }

    // Resting: no creep, no jitter.
    Vec3 rest = a.gameObject().position();
    w.Frames(60);
    EXPECT_LT(glm::length(a.gameObject().position() - rest), 1e-4f);
    EXPECT_EQ(a.velocity(), Vec3(0));
}

// The last argument names each instance after its case. GoogleTest accepts only letters, digits
// and underscores in these names, so a new case must keep to them.
INSTANTIATE_TEST_SUITE_P(StoppingDistances, NavigationStopTest,
                         ::testing::Values(StopCase{"AtTheGoal", 0}, StopCase{"ShortOfIt", 1.5f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Game code sets the destination every frame and then asks whether the walk is over: nothing
// pending, remaining distance within the stopping distance, and no path or a standstill.
TEST_F(NavigationTest, SettingTheSameDestinationEveryFrameStillArrives) {
    Floor();
    Wall();
    Nav().Rebuild();
    NavMeshAgent& a = Agent(Vec3(0, 0, -4));
    a.stoppingDistance = 0.5f;
    auto walkOver = [&] {
        return !a.pathPending() && a.remainingDistance() <= a.stoppingDistance &&
               (!a.hasPath() || SqrMagnitude(a.velocity()) == 0);
    };
    // -1 means not arrived yet; afterwards it holds the first frame at which the walk counted as
    // over.
    int arrivedAt = -1;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        // The destination is set right before the question is asked, the moment at which a
        // needless new path would show as pending. In the first round no frame has run, so the
        // walk must not count as over yet; the later check for at least 1 relies on that.
        ASSERT_TRUE(a.SetDestination(Vec3(0, 0, 4)));
        if (walkOver()) {
            if (arrivedAt < 0) arrivedAt = frame;
        } else {
            EXPECT_LT(arrivedAt, 0) << "arrival must hold while the destination is set again";
        }
        // Goes on for about half a second after arrival, so a walk that starts up again in that
        // time is caught above.
        if (arrivedAt >= 0 && frame > arrivedAt + 30) break;
        w.Frames(1);
    }
    ASSERT_GE(arrivedAt, 1);
    // The stopping distance of 0.5 plus 0.05 of tolerance.
    EXPECT_LE(glm::length(a.gameObject().position() - Vec3(0, 0, 4)), 0.55f);
}

TEST_F(NavigationTest, DestinationOffTheMeshGoesToTheNearestPoint) {
    Floor();
    Nav().Rebuild();
    NavMeshAgent& a = Agent(Vec3(0, 0, 0));
    ASSERT_TRUE(a.SetDestination(Vec3(30, 3, 0)));
    // The floor ends at x = 10; the mesh stops an agent radius short of the edge.
    Vec3 d = a.destination();
    EXPECT_GT(d.x, 9.0f);
    EXPECT_LT(d.x, 10.0f);
    EXPECT_NEAR(d.z, 0, 0.3f);
    EXPECT_NEAR(d.y, 0, 0.25f);
    ASSERT_TRUE(WalkUntilArrived(a));
    // Measured from the adjusted destination, since the requested point at x = 30 cannot be
    // reached.
    EXPECT_LT(glm::length(a.gameObject().position() - d), 0.05f);
}

TEST_F(NavigationTest, FloorIsWalkableInEitherWinding) {
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        // The swap puts a new world behind the fixture's helpers. The swap at the end of the round
        // restores the first one and leaves the used world to be destroyed with this local.
        test::TestWorld fresh;
        w.world.swap(fresh.world);
        auto& floor = w->CreateObject("floor").Add<SquareFloor>();
        floor.clockwise = clockwise;
        floor.walkable = true;
        Nav().Rebuild();
        ASSERT_TRUE(Nav().hasNavMesh());
        NavMeshAgent& a = Agent(Vec3(-4, 0, 0));
        ASSERT_TRUE(a.SetDestination(Vec3(4, 0, 0)));
        EXPECT_TRUE(WalkUntilArrived(a));
        EXPECT_LT(glm::length(a.gameObject().position() - Vec3(4, 0, 0)), 0.05f);
        w.world.swap(fresh.world);
    }
}

TEST_F(NavigationTest, SamplePositionFindsOnlyFloorWithinReach) {
    Floor();
    Wall();
    Nav().Rebuild();
    // The probe in the wall's centre is 0.5 m from its nearest face, so a reach of 0.3 finds
    // nothing while 2.0 gets past it. The last probe is 4 m beyond the floor's edge at x = 10,
    // twice its reach.
    struct Case {
        Vec3 probe;
        float maxDistance;
        bool found;
    } cases[] = {
        {{2, 0.1f, 2}, 0.5f, true},    // on open floor
        {{2, 3, 2}, 1.0f, false},      // too high above it
        {{0, 0, 0}, 0.3f, false},      // under the wall: cut out
        {{0, 0, 0}, 2.0f, true},       // ...but the floor beside the wall is in reach
        {{14, 0, 0}, 2.0f, false},     // off the edge
    };
    for (const Case& c : cases) {
        Vec3 out(0);
        EXPECT_EQ(Nav().SamplePosition(c.probe, c.maxDistance, out), c.found)
            << c.probe.x << "," << c.probe.y << "," << c.probe.z << " within " << c.maxDistance;
        // The output point is examined only after a hit. It must lie within reach and outside the
        // wall.
        if (c.found) {
            EXPECT_LE(glm::length(out - c.probe), c.maxDistance);
            EXPECT_FALSE(std::abs(out.x) < 3 && std::abs(out.z) < 0.5f);
        }
    }
}

TEST_F(NavigationTest, DisabledAgentStaysAndReenablingPlacesItWhereItsObjectWent) {
    Floor();
    Nav().Rebuild();
    NavMeshAgent& a = Agent(Vec3(-5, 0, 0));
    ASSERT_TRUE(a.SetDestination(Vec3(5, 0, 0)));
    // Lets the agent get under way, so that the checks below show a walk being cut off and not one
    // that had yet to begin.
    w.Frames(10);
    a.SetEnabled(false);
    EXPECT_FALSE(a.isOnNavMesh());
    Vec3 held = a.gameObject().position();
    w.Frames(60);
    EXPECT_EQ(a.gameObject().position(), held);
    EXPECT_EQ(a.velocity(), Vec3(0));
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.SetDestination(Vec3(5, 0, 0)));

    // The object moves while its agent is off. After re-enabling, one frame must leave it here; an
    // agent that kept its old place would pull the object back.
    a.gameObject().SetPosition(Vec3(2, 0, 6));
    a.SetEnabled(true);
    ASSERT_TRUE(a.isOnNavMesh());
    w.Frames(1);
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(2, 0, 6)), 0.05f);
    ASSERT_TRUE(a.SetDestination(Vec3(2, 0, 2)));
    ASSERT_TRUE(WalkUntilArrived(a));
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(2, 0, 2)), 0.05f);
}

TEST_F(NavigationTest, StoppedAgentHoldsItsPathAndGoesOnWhenReleased) {
    Floor();
    Nav().Rebuild();
    NavMeshAgent& a = Agent(Vec3(-6, 0, 0));
    ASSERT_TRUE(a.SetDestination(Vec3(6, 0, 0)));
    // Half a second of walking at 60 frames a second.
    w.Frames(30);
    EXPECT_GT(a.velocity().x, 0.5f);
    // Facing the direction of motion (+x) after half a second of turning from +z.
    EXPECT_GT(a.gameObject().forward().x, 0.7f);

    a.isStopped = true;
    // One frame lets the stop take effect before the resting place is noted.
    w.Frames(1);
    Vec3 held = a.gameObject().position();
    w.Frames(30);
    EXPECT_LT(glm::length(a.gameObject().position() - held), 0.02f);
    EXPECT_EQ(a.velocity(), Vec3(0));
    // Stopping keeps the path, unlike disabling, so the walk can go on below without a new
    // SetDestination.
    EXPECT_TRUE(a.hasPath());

    a.isStopped = false;
    ASSERT_TRUE(WalkUntilArrived(a));
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(6, 0, 0)), 0.05f);
}

TEST_F(NavigationTest, MovingTheObjectMovesTheAgentWhichGoesOnToItsGoal) {
    Floor();
    Nav().Rebuild();
    NavMeshAgent& a = Agent(Vec3(-6, 0, -6));
    ASSERT_TRUE(a.SetDestination(Vec3(6, 0, -6)));
    w.Frames(20);
    // Moves the object 12 m sideways in the middle of its walk. The agent has to take this as its
    // new position and keep the goal it already had.
    a.gameObject().SetPosition(Vec3(-6, 0, 6));
    w.Frames(1);
    // The tolerance is wider than elsewhere because the same frame may already carry the agent a
    // little towards its goal.
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(-6, 0, 6)), 0.2f);
    ASSERT_TRUE(WalkUntilArrived(a));
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(6, 0, -6)), 0.05f);
}

TEST_F(NavigationTest, WarpAndResetPath) {
    Floor();
    Nav().Rebuild();
    NavMeshAgent& a = Agent(Vec3(0, 0, 0));
    ASSERT_TRUE(a.SetDestination(Vec3(8, 0, 8)));
    w.Frames(5);
    a.Warp(Vec3(-7, 2, -7));  // above the floor: set down on it
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(-7, 0, -7)), 0.05f);
    // Half a second without movement shows that the walk to (8, 0, 8) was dropped and does not
    // resume after the warp.
    w.Frames(30);
    EXPECT_LT(glm::length(a.gameObject().position() - Vec3(-7, 0, -7)), 0.05f);

    ASSERT_TRUE(a.SetDestination(Vec3(7, 0, -7)));
    w.Frames(20);
    a.ResetPath();
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
    // Noted with no frame in between, so even a short slide after the reset would fail the tight
    // tolerance below.
    Vec3 held = a.gameObject().position();
    w.Frames(30);
    EXPECT_LT(glm::length(a.gameObject().position() - held), 1e-4f);
}

// Agents walking head-on along one line get out of each other's way, and all arrive.
TEST_F(NavigationTest, CrowdAgentsPassEachOtherAndArrive) {
    Floor();
    Nav().Rebuild();
    // Two pairs walk head-on, one along x and one along z. All four paths are 12 m long and cross
    // at the origin, so the agents meet there at about the same time.
    struct Walk {
        Vec3 from, to;
    } walks[] = {{{-6, 0, 0}, {6, 0, 0}}, {{6, 0, 0}, {-6, 0, 0}}, {{0, 0, -6}, {0, 0, 6}}, {{0, 0, 6}, {0, 0, -6}}};
    std::vector<NavMeshAgent*> agents;
    for (const Walk& walk : walks) {
        agents.push_back(&Agent(walk.from));
        ASSERT_TRUE(agents.back()->SetDestination(walk.to));
    }
    // Starts above any distance between these agents, which begin at most 12 m apart, so the first
    // frame replaces it.
    float closest = 100;
    bool allArrived = false;
    for (int frame = 0; frame < kMaxFrames && !allArrived; ++frame) {
        w.Frames(1);
        // Reset each frame and then combined over the agents, so the loop ends only when all of
        // them are at rest in the same frame. The inner loop starts at i + 1 to measure each pair
        // once.
        allArrived = true;
        for (size_t i = 0; i < agents.size(); ++i) {
            allArrived = allArrived && Arrived(*agents[i]);
            for (size_t j = i + 1; j < agents.size(); ++j)
                closest = std::min(closest, glm::length(agents[i]->gameObject().position() - agents[j]->gameObject().position()));
        }
    }
    EXPECT_TRUE(allArrived);
    EXPECT_GT(closest, 0.5f) << "agents must not walk through each other";
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_LT(glm::length(agents[i]->gameObject().position() - walks[i].to), 0.3f) << "agent " << i;
}

// A scene with nothing walkable in it builds no navmesh, says so once, and its agents stay put.
TEST_F(NavigationTest, NothingWalkableMeansNoNavMeshAndOneLogLine) {
    // Each setup takes the floor out of the build in a different way. It runs before Rebuild,
    // which is when the change counts. The lambdas capture nothing, so they convert to plain
    // function pointers.
    struct Case {
        const char* name;
        void (*setup)(BoxCollider& floor);
    } cases[] = {
        {"floor not marked walkable", [](BoxCollider& f) { f.walkable = false; }},
        {"floor collider switched off", [](BoxCollider& f) { f.SetEnabled(false); }},
        {"floor object inactive", [](BoxCollider& f) { f.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld fresh;
        w.world.swap(fresh.world);
        BoxCollider& floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), true, false);
        c.setup(floor);
        Wall();
        NavMeshAgent& a = Agent(Vec3(0, 0, -4));

        // Capturing starts just before the build and stays on to the end of the case. A count of
        // one therefore also shows that the refused destination, the failed sample and 30 frames
        // add no lines.
        LogCapture log;
        Nav().Rebuild();
        EXPECT_FALSE(Nav().hasNavMesh());
        EXPECT_FALSE(a.isOnNavMesh());
        EXPECT_FALSE(a.SetDestination(Vec3(0, 0, 4)));
        EXPECT_FALSE(a.pathPending());
        Vec3 out;
        EXPECT_FALSE(Nav().SamplePosition(Vec3(0, 0, -4), 5, out));
        w.Frames(30);
        EXPECT_EQ(a.gameObject().position(), Vec3(0, 0, -4));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.Count("no navmesh"), 1);
        w.world.swap(fresh.world);
    }
}

// Floors that would make the build run for minutes or take gigabytes (made in code, past what a
// data file's check lets through) are refused before Recast allocates anything: no mesh, one
// line naming the limit, and agents stay put.
TEST_F(NavigationTest, ABuildPastItsLimitsIsRefusedBeforeItStarts) {
    // Each case lists its floors and a piece of text that the single log line must contain, so a
    // refusal for another reason fails as well.
    struct Case {
        const char* name;
        std::vector<std::pair<Vec3, Vec3>> floors;  // centre, size
        const char* says;
    };
    // A width of 1e9 m reaches half of that from the origin, hence 5e+08 in the message. The
    // stacked floors reach only 100 m each, inside the 128 m allowed, so they are refused for
    // their cells added together.
    const Case cases[] = {
        {"a floor a billion metres wide", {{Vec3(0, -0.5f, 0), Vec3(1e9f, 1, 1e9f)}},
         "a floor or obstacle reaching 5e+08 m from the origin on x; the navmesh takes them up to 128 m"},
        {"a floor a billion metres out", {{Vec3(0, -0.5f, 1e9f), Vec3(20, 1, 20)}}, "from the origin on z"},
        {"a floor a billion metres up", {{Vec3(0, 1e9f, 0), Vec3(20, 1, 20)}}, "from the origin on y"},
        {"floors stacked over the same ground",
         {{Vec3(0, -0.5f, 0), Vec3(200, 1, 200)}, {Vec3(0, 4.5f, 0), Vec3(200, 1, 200)},
          {Vec3(0, 9.5f, 0), Vec3(200, 1, 200)}},
         "navmesh cells between them; the limit is 8388608"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld fresh;
        w.world.swap(fresh.world);
        for (const auto& [centre, size] : c.floors) Box("floor", centre, size, true, false);
        NavMeshAgent& a = Agent(Vec3(0, 0, 0));
        LogCapture log;
        Nav().Rebuild();
        EXPECT_FALSE(Nav().hasNavMesh());
        EXPECT_FALSE(a.isOnNavMesh());
        // Fatal on a wrong count, because the checks below index the first line.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("no navmesh for scene"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
        w.world.swap(fresh.world);
    }
}

TEST(NavBuildLimitsTest, TheLargestLegalFloorPassesAndOneCellMoreDoesNot) {
    NavBuildSettings s;
    // Builds the input directly, without a world or colliders, so the limits are tested on exact
    // numbers.
    auto box = [](float half) {
        NavBuildInput in;
        // A flat square, two triangles, from -half to +half.
        in.walkable = {Vec3(-half, 0, -half), Vec3(half, 0, half), Vec3(half, 0, -half),
                       Vec3(-half, 0, -half), Vec3(-half, 0, half), Vec3(half, 0, half)};
        return in;
    };
    // The reach itself is still allowed; one cell more is not. An empty result means that the
    // build fits, otherwise it holds the reason.
    EXPECT_FALSE(NavBuildTooLarge(box(kMaxNavReach), s));
    EXPECT_TRUE(NavBuildTooLarge(box(kMaxNavReach + s.cellSize), s));
    // Comparisons with NaN are false, so a plain greater-than test would let such a corner
    // through. It sits among the blocked triangles, which shows that obstacles are checked as well
    // as floors.
    NavBuildInput nan = box(1);
    nan.blocked = {Vec3(NAN, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1)};
    EXPECT_TRUE(NavBuildTooLarge(nan, s)) << "a NaN corner is out of reach too";
    // Within the reach the grid always fits at the usual cell size; finer cells need the
    // grid's own limit.
    NavBuildSettings fine;
    fine.cellSize = 0.1f;
    // With a reach of 128 m, cells of 0.1 m make 2560 a side, about 6.5 million in all and well
    // over the limit of 2097152.
    const auto tooFine = NavBuildTooLarge(box(kMaxNavReach), fine);
    ASSERT_TRUE(tooFine);
    EXPECT_NE(tooFine->find("navmesh cells; the limit is 2097152"), std::string::npos) << *tooFine;
}

TEST_F(NavigationTest, AgentsFarFromTheMeshOrBeyondTheCrowdStayPut) {
    Floor();
    Nav().Rebuild();
    LogCapture log;
    NavMeshAgent& far = Agent(Vec3(0, 0, 40));
    EXPECT_FALSE(far.isOnNavMesh());
    EXPECT_FALSE(far.SetDestination(Vec3(0, 0, 0)));
    EXPECT_EQ(log.Count("not near the navmesh"), 1);

    std::vector<NavMeshAgent*> crowd;
    // Fills the crowd in rows of eight, 2 m apart, starting at (-8, -8). Agent 9, for example,
    // stands at x = -6, z = -6.
    for (int i = 0; i < Nav().settings.maxAgents; ++i) {
        crowd.push_back(&Agent(Vec3(-8 + (i % 8) * 2, 0, -8 + (i / 8) * 2)));
        ASSERT_TRUE(crowd.back()->isOnNavMesh()) << "agent " << i;
    }
    // This spot is on the floor, so the refusal comes from the full crowd and not from a missing
    // mesh.
    NavMeshAgent& extra = Agent(Vec3(9, 0, 9));
    EXPECT_FALSE(extra.isOnNavMesh());
    EXPECT_EQ(log.Count("crowd is full"), 1);
    // A slot freed by a disabled agent takes the next one.
    crowd[0]->SetEnabled(false);
    // Switching the agent off and on makes it ask for a place again.
    extra.SetEnabled(false);
    extra.SetEnabled(true);
    EXPECT_TRUE(extra.isOnNavMesh());
    w.Frames(5);
}

TEST_F(NavigationTest, AgentsMadeBeforeTheBuildArePlacedByIt) {
    Floor();
    // There is no mesh yet, so the agent starts unplaced, half a metre above the floor. The build
    // must pick it up and set it down on the surface.
    NavMeshAgent& a = Agent(Vec3(3, 0.5f, 3));
    EXPECT_FALSE(a.isOnNavMesh());
    Nav().Rebuild();
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.gameObject().position().y, 0, 0.25f);
    EXPECT_TRUE(a.SetDestination(Vec3(-3, 0, -3)));
    EXPECT_TRUE(WalkUntilArrived(a));
}

// Loading a level builds its navmesh; loading the next replaces it (or leaves none).
TEST(NavigationSceneTest, EachLoadedLevelGetsItsOwnNavMesh) {
    test::TestWorld own(true);
    own.assets.Write("scenes/field.json", R"({"objects": [
        {"name": "floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20], "walkable": true}]},
        {"name": "wall", "position": [0, 1, 0],
         "components": [{"type": "BoxCollider", "size": [6, 2, 1], "navObstacle": true}]},
        {"name": "walker", "position": [0, 0, -4], "components": [{"type": "NavMeshAgent", "speed": 5}]}]})");
    own.assets.Write("scenes/bare.json", R"({"objects": [
        {"name": "walker", "position": [0, 0, -4], "components": [{"type": "NavMeshAgent"}]}]})");
    auto* nav = own->System<NavigationSystem>();

    ASSERT_TRUE(own->LoadSceneNow("field"));
    ASSERT_TRUE(nav->hasNavMesh());
    auto* walker = own->FindFirst<NavMeshAgent>();
    ASSERT_TRUE(walker && walker->isOnNavMesh());
    EXPECT_EQ(walker->speed, 5);
    ASSERT_TRUE(walker->SetDestination(Vec3(0, 0, 4)));
    // One second at 5 m/s covers at most 5 m, enough to be well on the way to the wall's end at x
    // = 3.
    own.Frames(60);
    EXPECT_GT(std::abs(walker->gameObject().position().x), 2.0f) << "heading round the wall";

    // Capturing starts after the first level, so only lines from the bare one are counted.
    LogCapture log;
    ASSERT_TRUE(own->LoadSceneNow("bare"));
    EXPECT_FALSE(nav->hasNavMesh());
    // Fetched again because the earlier pointer belonged to the level that has been replaced.
    walker = own->FindFirst<NavMeshAgent>();
    ASSERT_TRUE(walker);
    EXPECT_FALSE(walker->SetDestination(Vec3(0, 0, 4)));
    own.Frames(10);
    EXPECT_EQ(log.Count("no navmesh"), 1);
    EXPECT_EQ(log.Count("bare"), 1);

    // Loading the first level again shows that a level without a mesh does not keep a later one
    // from building its own.
    ASSERT_TRUE(own->LoadSceneNow("field"));
    EXPECT_TRUE(nav->hasNavMesh());
    EXPECT_TRUE(own->FindFirst<NavMeshAgent>()->isOnNavMesh());
}

}  // namespace
}  // namespace bs
