/*
 * Checks that loading a scene rebuilds the physics world, that a run repeats exactly, and how
 * constraint values are parsed. Two tests write JSON scenes into the test world's assets and load
 * them by name; the third builds its pile in code. All step through Frames at kStep and then read
 * back positions, trigger logs or physics counts. A TriggerLog belongs to its scene object, so it
 * has to be added after the load that creates that object.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace bs::test {
namespace {

// A ground, a falling crate and a trigger pad it falls through.
constexpr const char* kScene = R"({"objects": [
    {"name": "ground", "position": [0, -0.5, 0], "scale": [20, 1, 20],
     "components": [{"type": "BoxCollider"}]},
    {"name": "pad", "position": [0, 1.5, 0], "scale": [3, 0.5, 3],
     "components": [{"type": "BoxCollider", "isTrigger": true}]},
    {"name": "crate", "position": [0, 4, 0],
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "constraints": "FreezeRotation"}]}]})";

TEST(PhysicsScene, EverySceneLoadStartsAFreshWorld) {
    TestWorld w(true);
    w.assets.Write("scenes/yard.json", kScene);
    w.assets.Write("scenes/empty.json", R"({"objects": []})");
    auto& physics = *w->System<PhysicsSystem>();

    ASSERT_TRUE(w->LoadSceneNow("yard"));
    const int first = physics.worldGeneration();
    EXPECT_EQ(physics.bodyCount(), 1);
    // Ground, pad and crate each count as a collision object, but only the crate has a Rigidbody,
    // hence one body above.
    EXPECT_EQ(physics.collisionObjectCount(), 3);
    w.Frames(100, kStep);
    // The ground's top is at -0.5 + 0.5 = 0, so the unit crate rests with its centre at 0.5.
    EXPECT_NEAR(w->FindByName("crate")->position().y, 0.5f, 0.03f);

    ASSERT_TRUE(w->LoadSceneNow("empty"));
    EXPECT_GT(physics.worldGeneration(), first);
    EXPECT_EQ(physics.bodyCount(), 0);
    EXPECT_EQ(physics.collisionObjectCount(), 0) << "nothing of the old scene is left";

    // Reloading through the frame loop: the crate starts from the top again and the pad reports
    // its entry again (the old world's contacts are forgotten).
    w->LoadScene("yard");
    // LoadScene takes effect in the frame loop, so one frame must run before the new crate can be
    // found.
    w.Frames(1, kStep);
    ASSERT_TRUE(w->FindByName("crate"));
    EXPECT_NEAR(w->FindByName("crate")->position().y, 4.0f, 0.01f);
    // Still in time for the entry: the crate's underside is near 3.5 and the pad's top at 1.75.
    auto& padLog = w->FindByName("pad")->Add<TriggerLog>();
    w.Frames(100, kStep);
    EXPECT_EQ(padLog.others, std::vector<std::string>{"crate"});
    EXPECT_NEAR(w->FindByName("crate")->position().y, 0.5f, 0.03f);
}

TEST(PhysicsScene, TheSameSceneRunsTheSameTwice) {
    // A tumbling pile: bricks dropped crosswise onto each other, with a trigger pad counting.
    auto run = [](std::vector<Vec3>& poses, std::vector<std::string>& contacts) {
        TestWorld w;
        SceneObject& ground = w->CreateObject("ground");
        ground.SetPosition(Vec3(0, -0.5f, 0));
        ground.Add<BoxCollider>().size = Vec3(20, 1, 20);
        SceneObject& pad = w->CreateObject("pad");
        pad.Add<BoxCollider>().size = Vec3(3, 0.5f, 3);
        // Left at the origin, the pad reaches 0.25 above the ground's top, where falling bricks
        // meet it.
        pad.Get<BoxCollider>()->isTrigger = true;
        auto& log = pad.Add<TriggerLog>();
        std::vector<SceneObject*> bricks;
        for (int i = 0; i < 12; ++i) {
            SceneObject& b = w->CreateObject("brick" + std::to_string(i));
            // Brick 5, for example, starts at (0.6, 4, 0.2), turned 185 degrees about y and 55
            // about z.
            b.SetPosition(Vec3(0.3f * (i % 3), 1 + 0.6f * i, 0.2f * (i % 2)));
            b.SetRotation(QuatFromEuler(Vec3(0, 37.0f * i, 11.0f * i)));
            b.Add<BoxCollider>().size = Vec3(1, 0.4f, 0.5f);
            b.Add<Rigidbody>();
            bricks.push_back(&b);
        }
        w.Frames(150, kStep);
        // Results are copied out here because the world and its log end with this call.
        for (SceneObject* b : bricks) poses.push_back(b->position());
        contacts = log.others;
    };
    std::vector<Vec3> first, second;
    std::vector<std::string> firstContacts, secondContacts;
    run(first, firstContacts);
    run(second, secondContacts);
    // Compared without tolerance: the smallest drift between the runs fails the test.
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstContacts, secondContacts);
    // Two empty logs would also compare equal, so this makes the contact comparison mean
    // something.
    EXPECT_FALSE(firstContacts.empty());
}

TEST(PhysicsScene, ConstraintsReadAsOneNameOrAListOfNames) {
    using C = RigidbodyConstraints;
    // The value is spliced into the scene text as it stands, so it must carry its own JSON quotes
    // or brackets.
    struct Case {
        const char* value;
        C expected;
        const char* error;  // fragment of the reported problem, or nullptr
    };
    const Case cases[] = {
        {R"("FreezeRotation")", C::FreezeRotation, nullptr},
        {R"(["FreezePositionY", "FreezeRotationX", "FreezeRotationZ"])",
         C::FreezePositionY | C::FreezeRotationX | C::FreezeRotationZ, nullptr},
        {R"([])", C::None, nullptr},
        {R"(["FreezePositionY", "FreezeSideways"])", C::None,
         "/constraints/1: unknown value \"FreezeSideways\""},
        {R"(6)", C::None, "/constraints: expected constraint name or list of names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TestWorld w(true);
        w.assets.Write("scenes/s.json", std::string(R"({"objects": [{"name": "b", "components": [
            {"type": "BoxCollider"}, {"type": "Rigidbody", "constraints": )") +
                                            c.value + "}]}]}");
        LogCapture log;
        const bool ok = w->LoadSceneNow("s");
        if (c.error) {
            // One bad name fails the whole load, even after a good one; the index in the reported
            // path counts from 0. The expected value goes unused in these cases.
            EXPECT_FALSE(ok);
            EXPECT_TRUE(log.Contains(c.error)) << (log.lines.empty() ? "" : log.lines[0]);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(w->FindFirst<Rigidbody>()->constraints, c.expected);
    }
}

}  // namespace
}  // namespace bs::test
