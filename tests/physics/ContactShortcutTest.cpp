// The shortcuts that tell trigger contacts of boxes, spheres and capsules without the physics
// library, held against the library's own contact test: twin worlds play the same pairs, one with
// the shortcuts and one without, and must hear of the same contacts in the same steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace bs::test {
namespace {

SceneObject& Place(World& w, const char* name, Vec3 position, Vec3 euler, Vec3 scale = Vec3(1),
                   SceneObject* parent = nullptr) {
    SceneObject& o = w.CreateObject(name, parent);
    if (parent) {
        o.SetLocalPosition(position);
        o.SetLocalRotation(QuatFromEuler(euler));
    } else {
        o.SetPosition(position);
        o.SetRotation(QuatFromEuler(euler));
    }
    o.SetLocalScale(scale);
    return o;
}

BoxCollider& AddBox(SceneObject& o, Vec3 size, bool trigger) {
    auto& c = o.Add<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}
SphereCollider& AddSphere(SceneObject& o, float radius, bool trigger) {
    auto& c = o.Add<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
}
CapsuleCollider& AddCapsule(SceneObject& o, float radius, float height, int direction, bool trigger) {
    auto& c = o.Add<CapsuleCollider>();
    c.radius = radius;
    c.height = height;
    c.direction = direction;
    c.isTrigger = trigger;
    return c;
}

// The still trigger ("zone", at the origin) and the mover ("mover", whose placement the sweep
// sets each step); both log what they hear of.
struct Pair {
    const char* name;
    std::function<void(World&)> zone;
    std::function<void(World&)> mover;
};

// A kinematic body of three pieces, each turned its own way: which piece touches matters.
void Cart(World& w) {
    SceneObject& cart = Place(w, "mover", Vec3(-4, 0, 0), Vec3(0));
    cart.Add<Rigidbody>().SetKinematic(true);
    AddBox(Place(w, "nose", Vec3(0.9f, 0.1f, 0), Vec3(0, 25, 40), Vec3(1), &cart), Vec3(0.6f, 0.3f, 0.5f), false);
    AddSphere(Place(w, "hub", Vec3(0, 0, 0.3f), Vec3(0), Vec3(1), &cart), 0.35f, false);
    AddCapsule(Place(w, "tail", Vec3(-0.9f, -0.1f, 0), Vec3(10, 0, 30), Vec3(1), &cart), 0.2f, 1.1f, 0, false);
}

const Pair kPairs[] = {
    {"turned box zone, body of three pieces",
     [](World& w) { AddBox(Place(w, "zone", Vec3(0), Vec3(20, 30, 0)), Vec3(1.6f, 0.8f, 1.2f), true); }, Cart},
    {"sphere zone, body of three pieces",
     [](World& w) { AddSphere(Place(w, "zone", Vec3(0), Vec3(0)), 0.7f, true); }, Cart},
    {"upright capsule zone, body of three pieces",
     [](World& w) { AddCapsule(Place(w, "zone", Vec3(0), Vec3(0, 0, 15)), 0.3f, 1.8f, 1, true); }, Cart},
    {"stretched box zone, turned box moved by code",
     [](World& w) { AddBox(Place(w, "zone", Vec3(0), Vec3(0, 45, 0), Vec3(2.5f, 0.4f, 0.7f)), Vec3(1), true); },
     [](World& w) { AddBox(Place(w, "mover", Vec3(-4, 0, 0), Vec3(35, 10, 60)), Vec3(0.5f, 0.9f, 0.3f), false); }},
    {"box zone, capsule along z moved by code",
     [](World& w) { AddBox(Place(w, "zone", Vec3(0), Vec3(0, 10, 5)), Vec3(1.2f), true); },
     [](World& w) { AddCapsule(Place(w, "mover", Vec3(-4, 0, 0), Vec3(0, 30, 0)), 0.25f, 1.4f, 2, false); }},
    {"capsule zone along x, sphere trigger moved by code",
     [](World& w) { AddCapsule(Place(w, "zone", Vec3(0), Vec3(0, 0, 20)), 0.4f, 2.2f, 0, true); },
     [](World& w) { AddSphere(Place(w, "mover", Vec3(-4, 0, 0), Vec3(0)), 0.45f, true); }},
    {"sphere zone, off-centre capsule body",
     [](World& w) { AddSphere(Place(w, "zone", Vec3(0), Vec3(0)), 0.9f, true); },
     [](World& w) {
         SceneObject& m = Place(w, "mover", Vec3(-4, 0, 0), Vec3(0, 0, 70));
         m.Add<Rigidbody>().SetKinematic(true);
         AddCapsule(m, 0.3f, 1.6f, 1, false).center = Vec3(0.2f, 0.5f, 0);
     }},
};

// The mover's placement at step k: to and fro through the zone, a little over a centimetre a
// step, passing it at changing heights and depths while it turns, so that pieces pass at every
// distance from deep inside to well apart.
void Pose(SceneObject& mover, int k) {
    constexpr int kLeg = 320;
    const int leg = k % (2 * kLeg);
    const float along = static_cast<float>(leg < kLeg ? leg : 2 * kLeg - leg) / kLeg;  // 0 ... 1 ... 0
    const float t = static_cast<float>(k);
    mover.SetPosition(Vec3(-2.2f + 4.4f * along, 0.45f * std::sin(0.013f * t), 0.35f * std::cos(0.021f * t)));
    mover.SetRotation(QuatFromEuler(Vec3(0.9f * t, 1.3f * t, 0.4f * t)));
}

TEST(ContactShortcutTest, TheShortcutsHearOfTheSameContactsAsTheLibrarysOwnTest) {
    constexpr int kSteps = 1280;
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        TestWorld twins[2];
        TriggerLog* zoneLogs[2];
        TriggerLog* moverLogs[2];
        SceneObject* movers[2];
        for (int i = 0; i < 2; ++i) {
            World& w = *twins[i];
            w.System<PhysicsSystem>()->contactShortcuts = i == 0;
            pair.zone(w);
            pair.mover(w);
            zoneLogs[i] = &w.FindByName("zone")->Add<TriggerLog>();
            movers[i] = w.FindByName("mover");
            moverLogs[i] = &movers[i]->Add<TriggerLog>();
        }
        for (int k = 0; k < kSteps; ++k) {
            for (int i = 0; i < 2; ++i) {
                Pose(*movers[i], k);
                twins[i].Frames(1, kStep);
            }
            ASSERT_EQ(zoneLogs[0]->others, zoneLogs[1]->others) << "step " << k;
            ASSERT_EQ(moverLogs[0]->others, moverLogs[1]->others) << "step " << k;
        }
        // The sweep went in and out again and again, and the shortcuts told most of it.
        EXPECT_GE(zoneLogs[0]->others.size(), 4u);
        const PhysicsSystem::ContactTests fast = twins[0]->System<PhysicsSystem>()->contactTests();
        const PhysicsSystem::ContactTests exact = twins[1]->System<PhysicsSystem>()->contactTests();
        EXPECT_EQ(exact.shortcut, 0);
        EXPECT_GT(exact.library, kSteps / 2);
        EXPECT_GT(fast.shortcut, 3 * fast.library);
    }
}

}  // namespace
}  // namespace bs::test
