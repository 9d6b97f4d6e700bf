/*
 * Runs rigid bodies through short simulated scenes and checks where they end up, how fast they
 * move and what the world reports about them. The table tests build a fresh TestWorld for each
 * case, so no body or contact carries over; the others share one fixture world through Ground,
 * Box, Body and Steps. A test typically sets up objects, advances a fixed number of steps, then
 * compares transforms and velocities with values worked out by hand. Order matters: plain field
 * writes take effect at a later step, while many of the setter calls are checked straight away.
 */
#include <gtest/gtest.h>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace bs::test {
namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, FallsAndComesToRestOnTheGround) {
    enum class Shape { Box, Sphere, Capsule, HullBox };
    struct Case {
        const char* name;
        Shape shape;
        bool meshGround;   // a static triangle-mesh plane instead of a box
        float restHeight;  // of the object's origin
        float drift;       // sideways, allowed: a box landing on the plane's inner edge may slide
    };
    // Rest heights are half the shape's height above ground at y 0: 0.5 for the unit shapes, 1.0
    // for the capsule, which stands 2 tall by default.
    const Case cases[] = {
        {"box on box", Shape::Box, false, 0.5f, 0.01f},
        {"sphere on box", Shape::Sphere, false, 0.5f, 0.01f},
        {"upright capsule on box", Shape::Capsule, false, 1.0f, 0.01f},
        {"sphere on mesh plane", Shape::Sphere, true, 0.5f, 0.01f},
        {"hull box on mesh plane", Shape::HullBox, true, 0.5f, 0.4f},
        {"box on mesh plane", Shape::Box, true, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        SceneObject& ground = fresh->CreateObject("ground");
        if (c.meshGround) {
            ground.SetLocalScale(Vec3(40, 1, 40));
            ground.Add<MeshCollider>().mesh = PrimitiveMesh::Plane;
        } else {
            // The ground box is one unit thick, so a centre at -0.5 puts its top at y 0, level
            // with the plane mesh. One rest height then serves both kinds of ground.
            ground.SetPosition(Vec3(0, -0.5f, 0));
            ground.SetLocalScale(Vec3(40, 1, 40));
            ground.Add<BoxCollider>();
        }
        SceneObject& o = fresh->CreateObject("faller");
        o.SetPosition(Vec3(1, 4, -2));
        switch (c.shape) {
            case Shape::Box:
                o.Add<BoxCollider>();
                break;
            case Shape::Sphere:
                o.Add<SphereCollider>();
                break;
            case Shape::Capsule:
                o.Add<CapsuleCollider>();
                break;
            case Shape::HullBox:
                o.Add<MeshCollider>().mesh = PrimitiveMesh::Box;
                break;
        }
        auto& rb = o.Add<Rigidbody>();
        // A capsule left free to turn would topple; upright is what is being checked.
        if (c.shape == Shape::Capsule) rb.constraints = RigidbodyConstraints::FreezeRotation;

        // The first check must come while the object is still in the air. At 0.02 s a step, 25
        // frames are half a second: with gravity near 9.8 the object drops about 1.2 from y 4 and
        // reaches a speed of about 4.9, clear of both limits. The 200 frames after that leave time
        // to land and settle.
        fresh.Frames(25, kStep);
        EXPECT_LT(o.position().y, 3.0f) << "falls under gravity";
        EXPECT_LT(rb.velocity().y, -2.0f);
        fresh.Frames(200, kStep);
        EXPECT_NEAR(o.position().y, c.restHeight, 0.03f);
        EXPECT_NEAR(o.position().x, 1.0f, c.drift);
        EXPECT_NEAR(o.position().z, -2.0f, c.drift);
        EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    }
}

// The upper box starts at y 2.0, half a unit above its resting place, so it has to land on the
// lower one and not merely stay where it was put. The pusher is 2 tall and centred at y 1, so it
// meets both boxes of the stack.
TEST_F(BodyTest, DynamicBodiesStackAndAKinematicOnePushesThemButIsNotPushed) {
    Ground();
    SceneObject& lower = Box("lower", Vec3(0, 0.5f, 0));
    Body(lower);
    SceneObject& upper = Box("upper", Vec3(0, 2.0f, 0));
    Body(upper);
    Steps(150);
    EXPECT_NEAR(upper.position().y, 1.5f, 0.05f) << "rests on the lower box";

    SceneObject& pusher = Box("pusher", Vec3(-3, 1.0f, 0), Vec3(1, 2, 1));
    Rigidbody& kin = Body(pusher, true);
    // One move per step lets the body derive a velocity from the change of its transform: 0.03 in
    // a 0.02 s step is 1.5. After 100 moves the pusher has gone from x -3 to 0, its front face is
    // at 0.5, and the lower box, half a unit deep, must have its centre near 1.0.
    for (int i = 0; i < 100; ++i) {
        pusher.SetPosition(pusher.position() + Vec3(0.03f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher.position().x, 0.0f, 1e-4f) << "a kinematic body goes where its transform says";
    EXPECT_NEAR(pusher.position().y, 1.0f, 1e-4f);
    EXPECT_GT(lower.position().x, 0.9f) << "and pushes what is in its way";
    EXPECT_NEAR(kin.velocity().x, 1.5f, 0.01f) << "its velocity follows from its moves";
}

// Pushes a body on every axis at once and checks that exactly the axes named in the constraints
// stay still. There is no ground, so a frozen y axis has to hold against gravity by itself.
TEST_F(BodyTest, FrozenAxesDoNotMove) {
    using C = RigidbodyConstraints;
    struct Case {
        const char* name;
        C constraints;
    };
    const Case cases[] = {
        {"x", C::FreezePositionX},
        {"y (against gravity)", C::FreezePositionY},
        {"x and z", C::FreezePositionX | C::FreezePositionZ},
        {"rotation", C::FreezeRotation},
        {"rotation about y only", C::FreezeRotationY},
        {"all", C::FreezeAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        SceneObject& o = fresh->CreateObject("body");
        o.SetPosition(Vec3(1, 5, 1));
        o.Add<BoxCollider>();
        auto& rb = o.Add<Rigidbody>();
        rb.SetConstraints(c.constraints);
        // Velocities and impulses come after the constraints, so a frozen axis must discard both.
        // The impulse does not cancel the starting velocity on a free axis: on z, with a mass of
        // 1, -2 plus 5 still leaves 3. The spin and the torque share their signs for the same
        // reason.
        rb.SetVelocity(Vec3(2, 3, -2));
        rb.SetAngularVelocity(Vec3(1, 2, 3));
        rb.AddForce(Vec3(5, 5, 5), ForceMode::Impulse);
        rb.AddTorque(Vec3(1, 1, 1), ForceMode::Impulse);
        const Vec3 p0 = o.position();
        const Quat q0 = o.rotation();
        fresh.Frames(20, kStep);
        const Vec3 p1 = o.position();
        const Vec3 w1 = rb.angularVelocity();
        const C pos[3] = {C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ};
        const C rot[3] = {C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ};
        // Each axis is tested against its own flag, so a combined value such as FreezeRotation
        // counts as frozen on three spin axes and free on three position axes. The free branch
        // matters as much: without it a body that never moved would pass.
        for (int a = 0; a < 3; ++a) {
            if (HasAll(c.constraints, pos[a])) {
                EXPECT_FLOAT_EQ(p1[a], p0[a]) << "position axis " << a;
            } else {
                EXPECT_GT(std::abs(p1[a] - p0[a]), 0.1f) << "free position axis " << a;
            }
            if (HasAll(c.constraints, rot[a])) {
                EXPECT_NEAR(w1[a], 0.0f, 1e-5f) << "no spin about axis " << a;
            } else {
                EXPECT_GT(std::abs(w1[a]), 0.1f) << "free spin about axis " << a;
            }
        }
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product. This holds only with the three spin axes frozen together, since one free axis
        // is enough to turn the body.
        if (HasAll(c.constraints, C::FreezeRotation)) {
            EXPECT_NEAR(std::abs(glm::dot(o.rotation(), q0)), 1.0f, 1e-6f) << "orientation kept";
        }
    }
}

// Checks size and direction of the push separately. The size depends on the real distance from the
// centre, while upwards only tilts the direction, as if the centre were lower.
TEST_F(BodyTest, ExplosionPushesAwayFromTheCentreFallingOffToNothingAtTheRadius) {
    struct Case {
        const char* name;
        Vec3 offset;  // body from the centre
        float upwards;
        bool pushed;
        float radius = 5;  // 0: full force at any distance
    };
    const Case cases[] = {
        {"near, along +x", Vec3(1, 0, 0), 0, true},
        {"farther, along -z", Vec3(0, 0, -3), 0, true},
        {"beyond the radius", Vec3(6, 0, 0), 0, false},
        {"just inside, diagonal", Vec3(3, 0, 3.9f), 0, true},
        {"level with the centre, lifted", Vec3(2, 0, 0), 1.5f, true},
        {"at the centre, lifted straight up", Vec3(0), 2.0f, true},
        {"at the centre: no away, so straight up", Vec3(0), 0, true},
        {"no radius: full force far away", Vec3(0, 0, 30), 0, true, 0},
    };
    const Vec3 centre(5, 3, 5);
    const float force = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        SceneObject& o = fresh->CreateObject("body");
        o.SetPosition(centre + c.offset);
        o.Add<SphereCollider>();
        auto& rb = o.Add<Rigidbody>();
        // Without gravity the later movement comes from the explosion alone. The velocity is read
        // before any step has run, so the impulse has to show in it at once.
        rb.useGravity = false;
        rb.AddExplosionForce(force, centre, c.radius, c.upwards, ForceMode::Impulse);
        const Vec3 v = rb.velocity();
        if (!c.pushed) {
            EXPECT_EQ(v, Vec3(0));
            continue;
        }
        const float distance = glm::length(c.offset);
        // With radius 5, a body 1 away keeps 0.8 of the force, a speed of 16 at mass 1; the
        // diagonal case, about 4.92 away, keeps only about 0.016. Radius 0 must not reach the
        // division and means no fall-off.
        const float falloff = c.radius > 0 ? 1 - distance / c.radius : 1;
        EXPECT_NEAR(glm::length(v), force * falloff / rb.mass, 1e-3f) << "linear fall-off";
        // For offset (2, 0, 0) and upwards 1.5 the direction is (0.8, 0.6, 0), while the fall-off
        // still uses distance 2. When both offset and lift are zero there is nothing to normalize,
        // so straight up is expected.
        const Vec3 lifted = c.offset + Vec3(0, c.upwards, 0);
        const Vec3 away = glm::length(lifted) > 0 ? glm::normalize(lifted) : Vec3(0, 1, 0);
        EXPECT_GT(glm::dot(glm::normalize(v), away), 0.999f);
        if (c.upwards > 0) {
            EXPECT_GT(v.y, 0.5f) << "the lowered centre lifts the body";
        }
        // Five steps are 0.1 s, so even the weakest push, a speed of about 0.32 at mass 1, moves
        // the body some 0.03, above the limit of 0.01.
        fresh.Frames(5, kStep);
        EXPECT_GT(glm::dot(o.position() - (centre + c.offset), away), 0.01f) << "moves away";
    }
}

// Force and Impulse are divided by the mass, Force and Acceleration are multiplied by the step.
// With mass 2 and a 0.02 s step the push of 10 gives 0.1, 0.2, 5 and 10 in table order.
TEST_F(BodyTest, ForceModesScaleByMassAndStepAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, with mass 2 and a push of 10 along x
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * kStep},
        {ForceMode::Acceleration, 10.0f * kStep},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        TestWorld fresh;
        SceneObject& o = fresh->CreateObject("body");
        o.Add<BoxCollider>();
        auto& rb = o.Add<Rigidbody>();
        rb.mass = 2;
        rb.useGravity = false;
        fresh.Frames(1, kStep);  // the field changes apply at the next step
        rb.AddForce(Vec3(10, 0, 0), c.mode);
        fresh.Frames(1, kStep);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f);
        // A second step without a new push must leave the speed alone. A force kept from the step
        // before would double it, and the tight tolerance leaves no room for damping either.
        fresh.Frames(1, kStep);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "a force lasts one step only";
    }
}

TEST_F(BodyTest, SwitchesApplyToTheLiveBody) {
    SceneObject& o = Box("body", Vec3(0, 10, 0));
    Rigidbody& rb = Body(o);

    rb.SetUseGravity(false);
    Steps(10);
    EXPECT_FLOAT_EQ(o.position().y, 10.0f) << "no gravity: stays put";

    rb.useGravity = true;  // a plain field change takes effect at the next step
    Steps(10);
    EXPECT_LT(o.position().y, 9.9f);

    // The body is already falling when it turns kinematic, so the exact comparison below also
    // shows that its old velocity no longer moves it.
    rb.SetKinematic(true);
    const Vec3 held = o.position();
    Steps(10);
    EXPECT_EQ(o.position(), held) << "kinematic: follows its transform only";
    rb.AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    Steps(1);
    EXPECT_EQ(o.position(), held) << "forces do not move a kinematic body";

    // Falling below the held height also shows that the upward impulse given while kinematic was
    // not stored up; released now, it would throw the body upwards.
    rb.SetKinematic(false);
    Steps(10);
    EXPECT_LT(o.position().y, held.y) << "dynamic again: falls";

    // Code placing a dynamic body teleports it.
    o.SetPosition(Vec3(3, 20, 0));
    Steps(1);
    EXPECT_NEAR(o.position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(o.position().y, 20.0f, 0.1f);
    rb.MovePosition(Vec3(-3, 15, 0));
    EXPECT_NEAR(rb.position().x, -3.0f, 1e-4f) << "MovePosition places a dynamic body at once";
}

// Two colliders on child objects are simulated as one body on their parent. A unit box and a unit
// sphere both rest at 0.5, so the cart settles level.
TEST_F(BodyTest, CollidersUnderABodyMoveWithItAndFallBackToStaticWithoutIt) {
    Ground();
    SceneObject& root = w->CreateObject("cart");
    root.SetPosition(Vec3(0, 3, 0));
    Rigidbody& rb = root.Add<Rigidbody>();
    SceneObject& left = w->CreateObject("left", &root);
    left.SetLocalPosition(Vec3(-1, 0, 0));
    left.Add<BoxCollider>();
    SceneObject& right = w->CreateObject("right", &root);
    right.SetLocalPosition(Vec3(1, 0, 0));
    right.Add<SphereCollider>();
    EXPECT_EQ(left.Get<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(right.Get<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(physics().collisionObjectCount(), 2) << "the ground and one compound body";

    Steps(200);
    EXPECT_NEAR(left.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(right.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(left.position().x, -1.0f, 0.05f);

    // Without the body the colliders are static geometry again: a box dropped on one rests on it.
    rb.SetEnabled(false);
    // Both checks run before another step, so disabling the body must detach its colliders at
    // once. The compound then becomes two static objects, which with the ground makes 3.
    EXPECT_EQ(left.Get<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(physics().collisionObjectCount(), 3);
    SceneObject& drop = Box("drop", left.position() + Vec3(0, 3, 0));
    Body(drop);
    Steps(150);
    EXPECT_NEAR(drop.position().y, left.position().y + 1.0f, 0.05f);
}

// Here the collider exists first, as static geometry. The body must replace that object and not
// add to it: a static copy left behind would make the count 3.
TEST_F(BodyTest, BodyAddedAfterItsColliderTakesItOver) {
    Ground();
    SceneObject& o = Box("late", Vec3(0, 3, 0));
    EXPECT_EQ(o.Get<Collider>()->attachedRigidbody(), nullptr);
    Rigidbody& rb = Body(o);
    EXPECT_EQ(o.Get<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(physics().collisionObjectCount(), 2);
    Steps(150);
    EXPECT_NEAR(o.position().y, 0.5f, 0.03f);
}

// A sleeping body is not simulated, so it would hang in the air unless the loss of its support
// wakes it. The cases cover different ways of losing that support, from a static floor and from
// another body.
TEST_F(BodyTest, ASleepingBodyFallsWhenItsSupportGoes) {
    enum class Take { SwitchColliderOff, DeactivateObject, MoveItAway, RemoveSupportingBody };
    struct Case {
        const char* name;
        Take take;
    };
    const Case cases[] = {
        {"collider switched off", Take::SwitchColliderOff},
        {"object deactivated", Take::DeactivateObject},
        {"moved away by code", Take::MoveItAway},
        {"collider of the body it stands on switched off", Take::RemoveSupportingBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        // The worker stands on a floor piece (or on a brick on the ground), the ground lies
        // far below.
        const bool onBrick = c.take == Take::RemoveSupportingBody;
        SceneObject& floor = fresh->CreateObject("floor");
        floor.SetLocalScale(onBrick ? Vec3(1) : Vec3(4, 1, 4));
        floor.Add<BoxCollider>();
        if (onBrick) floor.Add<Rigidbody>();
        SceneObject& below = fresh->CreateObject("below");
        // The brick's underside is at -0.5, and so is the top of ground centred at -1. With the
        // ground at -10 the static floor hangs free. Either way the worker has at least a full
        // unit to fall, more than the 0.3 checked below.
        below.SetPosition(Vec3(0, onBrick ? -1 : -10, 0));
        below.SetLocalScale(Vec3(40, 1, 40));
        below.Add<BoxCollider>();
        SceneObject& worker = fresh->CreateObject("worker");
        worker.SetPosition(Vec3(0, 1, 0));
        worker.Add<BoxCollider>();
        auto& rb = worker.Add<Rigidbody>();
        fresh.Frames(200, kStep);
        // An awake body would fall anyway and prove nothing about waking, so the test stops here
        // if it has not gone to sleep.
        ASSERT_TRUE(rb.IsSleeping()) << "at rest long enough to sleep";
        const float restY = worker.position().y;
        switch (c.take) {
            case Take::SwitchColliderOff:
                floor.Get<Collider>()->SetEnabled(false);
                break;
            case Take::DeactivateObject:
                floor.SetActive(false);
                break;
            case Take::MoveItAway:
                floor.SetPosition(Vec3(10, 0, 0));
                break;
            case Take::RemoveSupportingBody:
                floor.Get<Collider>()->SetEnabled(false);
                break;
        }
        fresh.Frames(20, kStep);
        EXPECT_LT(worker.position().y, restY - 0.3f) << "falls";
    }
}

// Scales a support under a resting crate and back again. The crate's half height is 0.1, so it
// should rest that much above the support's top: 0.6 on a unit shape, then 1.1 on the scaled box
// and 1.6 on the other two.
TEST_F(BodyTest, StaticCollidersFollowTheirObjectsScale) {
    // (Triangle meshes are hollow: one grown round a body would not push it out.)
    enum class Kind { Box, Sphere, Capsule };
    struct Case {
        const char* name;
        Kind kind;
        float topAfter;  // height of the support's top once its object is scaled to (3, 2, 3)
    };
    const Case cases[] = {
        {"box", Kind::Box, 1.0f},
        {"sphere (largest axis)", Kind::Sphere, 1.5f},
        {"capsule, made again (radius from x and z)", Kind::Capsule, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        SceneObject& support = fresh->CreateObject("support");
        switch (c.kind) {
            case Kind::Box:
                support.Add<BoxCollider>();
                break;
            case Kind::Sphere:
                support.Add<SphereCollider>();
                break;
            case Kind::Capsule:
                // With a height of 1 and a radius of 0.5 the capsule is a ball, its top at 0.5
                // like the other supports. Scaled, the radius becomes 1.5 and the height 2, less
                // than the diameter, so the top is at 1.5.
                support.Add<CapsuleCollider>().height = 1;
                break;
        }
        SceneObject& crate = fresh->CreateObject("crate");
        crate.SetPosition(Vec3(0, 1.2f, 0));
        crate.Add<BoxCollider>().size = Vec3(0.2f);
        // Only y is left free, so the crate cannot roll or slide off a round support.
        crate.Add<Rigidbody>().constraints = RigidbodyConstraints::FreezeRotation |
                                             RigidbodyConstraints::FreezePositionX |
                                             RigidbodyConstraints::FreezePositionZ;
        fresh.Frames(150, kStep);
        EXPECT_NEAR(crate.position().y, 0.6f, 0.03f) << "rests on the unit-sized support";
        // The support grows around the crate, which is then wholly inside it and has to be pushed
        // out through the top.
        support.SetLocalScale(Vec3(3, 2, 3));
        fresh.Frames(150, kStep);
        EXPECT_NEAR(crate.position().y, c.topAfter + 0.1f, 0.03f) << "lifted onto the scaled support";
        support.SetLocalScale(Vec3(1));
        fresh.Frames(150, kStep);
        EXPECT_NEAR(crate.position().y, 0.6f, 0.03f) << "and back down when it shrinks";
    }
}

TEST_F(BodyTest, RaycastFindsTheNearestSolidColliderAndSkipsTriggers) {
    Ground();
    SceneObject& wall = Box("wall", Vec3(5, 1, 0), Vec3(1, 2, 4));
    SceneObject& zone = Box("zone", Vec3(2, 1, 0), Vec3(1, 2, 4));
    zone.Get<Collider>()->isTrigger = true;
    // No step runs in this test, so the plain field write above is applied here, before the first
    // ray is cast.
    zone.Get<Collider>()->Refresh();
    SceneObject& ball = w->CreateObject("ball");
    ball.SetPosition(Vec3(8, 1, 0));
    ball.Add<SphereCollider>();
    Rigidbody& ballBody = ball.Add<Rigidbody>();
    ballBody.useGravity = false;

    RaycastHit hit;
    // The zone stands between the ray's start and the wall, so a hit on the wall means the trigger
    // was passed over. The direction is deliberately not of unit length: the distance must still
    // be in world units, 5 - 0.5 = 4.5, and not 2.25.
    ASSERT_TRUE(physics().Raycast(Vec3(0, 1, 0), Vec3(2, 0, 0), 20, hit));
    EXPECT_EQ(hit.collider, wall.Get<Collider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    // The ray ends at x 4, past the zone but short of the wall's face at 4.5, so the trigger is
    // all it crosses.
    EXPECT_FALSE(physics().Raycast(Vec3(0, 1, 0), Vec3(1, 0, 0), 4, hit)) << "too short to reach";
    ASSERT_TRUE(physics().Raycast(Vec3(20, 1, 0), Vec3(-1, 0, 0), 20, hit));
    EXPECT_EQ(hit.rigidbody, &ballBody);
    EXPECT_EQ(hit.collider, ball.Get<Collider>());

    std::vector<Collider*> near;
    // The sphere spans x 4 to 6 and its lowest point is y 0.5, which keeps it clear of the ground,
    // the zone and the ball. The wall must be listed exactly once.
    physics().OverlapSphere(Vec3(5, 1.5f, 0), 1.0f, near);
    EXPECT_EQ(near, std::vector<Collider*>{wall.Get<Collider>()});
}

}  // namespace
}  // namespace bs::test
