#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace bs::test {
namespace {

using TriggerTest = PhysicsTest;

// Where the trigger sits and how the mover moves.
struct Layout {
    const char* name;
    bool moverHasKinematicBody;  // otherwise the mover is plain static geometry moved by code
    bool triggerOnMover;         // otherwise the still object is the trigger
};

const Layout kLayouts[] = {
    {"trigger on a static object, kinematic mover", true, false},
    {"trigger on the kinematic mover, static object", true, true},
    {"trigger on a static object, mover moved by its transform", false, false},
    {"trigger on a mover moved by its transform, static object", false, true},
};

struct Scene {
    SceneObject* still;
    SceneObject* mover;
    TriggerLog* stillLog;
    TriggerLog* moverLog;
};

Scene Build(World& w, const Layout& l) {
    Scene s{};
    s.still = &w.CreateObject("still");
    s.still->SetLocalScale(Vec3(2));
    s.still->Add<BoxCollider>().isTrigger = !l.triggerOnMover;
    s.stillLog = &s.still->Add<TriggerLog>();
    s.mover = &w.CreateObject("mover");
    s.mover->SetPosition(Vec3(-5, 0, 0));
    s.mover->Add<SphereCollider>().isTrigger = l.triggerOnMover;
    if (l.moverHasKinematicBody) s.mover->Add<Rigidbody>().SetKinematic(true);
    s.moverLog = &s.mover->Add<TriggerLog>();
    return s;
}

// Moves the mover in steps of 0.25 along x from `from` to `to`, one physics step each (until
// it is destroyed).
void Sweep(TestWorld& w, SceneObject& mover, float from, float to) {
    const float dir = to > from ? 0.25f : -0.25f;
    Ref<SceneObject> ref(mover);
    for (float x = from; ref && (dir > 0 ? x <= to : x >= to); x += dir) {
        ref->SetPosition(Vec3(x, 0, 0));
        w.Frames(1, kStep);
    }
}

TEST_F(TriggerTest, AMoverReportsOnceOnEntryNothingInsideAndAgainOnReentry) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        TestWorld fresh;
        Scene s = Build(*fresh, l);
        fresh.Frames(3, kStep);
        EXPECT_TRUE(s.stillLog->others.empty()) << "nothing before contact";

        Sweep(fresh, *s.mover, -5, 0);  // into the middle
        EXPECT_EQ(s.stillLog->others, std::vector<std::string>{"mover"});
        EXPECT_EQ(s.moverLog->others, std::vector<std::string>{"still"});

        fresh.Frames(10, kStep);  // staying inside
        Sweep(fresh, *s.mover, 0, 0.5f);
        EXPECT_EQ(s.stillLog->others.size(), 1u) << "staying inside reports nothing";

        Sweep(fresh, *s.mover, 0.5f, 5);  // out the other side
        EXPECT_EQ(s.stillLog->others.size(), 1u) << "leaving reports nothing";

        Sweep(fresh, *s.mover, 5, 0);  // and back in
        EXPECT_EQ(s.stillLog->others.size(), 2u) << "re-entry reports again";
        EXPECT_EQ(s.moverLog->others.size(), 2u);
    }
}

// A collider moved by code goes back to sleep once it has stood still a while, and the physics
// library then keeps its box among the still ones: moved again in one jump after a long rest, in
// or out, it still meets what it lands in and leaves what it left.
TEST_F(TriggerTest, AMoverThatRestedLongReportsWhenItJumpsInAgain) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        TestWorld fresh;
        Scene s = Build(*fresh, l);
        Sweep(fresh, *s.mover, -5, -3);
        fresh.Frames(100, kStep);
        s.mover->SetPosition(Vec3(0));
        fresh.Frames(1, kStep);
        EXPECT_EQ(s.stillLog->others.size(), 1u) << "a jump in after a rest";
        fresh.Frames(100, kStep);
        s.mover->SetPosition(Vec3(-5, 0, 0));
        fresh.Frames(100, kStep);
        s.mover->SetPosition(Vec3(0.5f, 0, 0));
        fresh.Frames(1, kStep);
        EXPECT_EQ(s.stillLog->others.size(), 2u) << "out and in again, each after a rest";
        EXPECT_EQ(s.moverLog->others.size(), 2u);
    }
}

TEST_F(TriggerTest, TwoStillCollidersNeverReportAndTwoStillTriggersNeither) {
    SceneObject& zone = Box("zone", Vec3(0), Vec3(3));
    zone.Get<Collider>()->isTrigger = true;
    auto& log = zone.Add<TriggerLog>();
    Box("wall", Vec3(1, 0, 0));
    SceneObject& other = Box("otherZone", Vec3(-1, 0, 0));
    other.Get<Collider>()->isTrigger = true;
    Steps(10);
    EXPECT_TRUE(log.others.empty());
}

TEST_F(TriggerTest, ADynamicBodyFallingThroughATriggerReportsOnce) {
    Ground();
    SceneObject& zone = Box("zone", Vec3(0, 2, 0), Vec3(4, 1, 4));
    zone.Get<Collider>()->isTrigger = true;
    auto& zoneLog = zone.Add<TriggerLog>();
    SceneObject& rock = Box("rock", Vec3(0, 6, 0), Vec3(0.5f));
    Body(rock);
    auto& rockLog = rock.Add<TriggerLog>();
    Steps(150);
    EXPECT_NEAR(rock.position().y, 0.25f, 0.03f) << "a trigger does not stop it";
    EXPECT_EQ(zoneLog.others, std::vector<std::string>{"rock"});
    EXPECT_EQ(rockLog.others, std::vector<std::string>{"zone"});
}

TEST_F(TriggerTest, SwitchedOffOrInactiveCollidersReportNothingUntilBackOn) {
    struct Case {
        const char* name;
        bool deactivateObject;  // otherwise switch the collider off
    };
    for (const Case c : {Case{"collider off", false}, Case{"object inactive", true}}) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        Scene s = Build(*fresh, kLayouts[0]);
        auto& moverCollider = *s.mover->Get<Collider>();
        auto off = [&](bool o) {
            if (c.deactivateObject)
                s.mover->SetActive(!o);
            else
                moverCollider.SetEnabled(!o);
        };
        off(true);
        Sweep(fresh, *s.mover, -5, 0);
        EXPECT_TRUE(s.stillLog->others.empty());
        off(false);  // switched on while inside: that is an entry
        fresh.Frames(1, kStep);
        EXPECT_EQ(s.stillLog->others.size(), 1u);
        off(true);
        Sweep(fresh, *s.mover, 0, 5);
        Sweep(fresh, *s.mover, 5, 0);
        EXPECT_EQ(s.stillLog->others.size(), 1u);
    }
}

// Switches the other side's collider off on the first contact it hears of.
class SwitchOther : public Component {
  public:
    int calls = 0;
    bool destroy = false;
    void OnTrigger(Collider& other) override {
        ++calls;
        if (destroy) world().Destroy(other.gameObject());
        other.SetEnabled(false);
    }
};

TEST_F(TriggerTest, AHandlerSwitchingTheOtherColliderOffEndsThatContactsDelivery) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "and destroys its object" : "only switches it off");
        TestWorld fresh;
        Scene s = Build(*fresh, kLayouts[0]);
        auto& first = s.still->Add<SwitchOther>();
        first.destroy = destroy;
        auto& second = s.still->Add<SwitchOther>();
        Sweep(fresh, *s.mover, -5, 0);
        EXPECT_EQ(s.stillLog->others.size(), 1u) << "components before the handler hear of it";
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(second.calls, 0) << "no call once the other collider is off";
        if (destroy) {
            EXPECT_EQ(fresh->FindByName("mover"), nullptr);
        } else {
            EXPECT_TRUE(s.moverLog->others.empty()) << "the switched-off side hears nothing";
        }
        fresh.Frames(5, kStep);
    }
}

TEST_F(TriggerTest, EachColliderOfABodyReportsItselfAndTheBodyHearsOfIt) {
    SceneObject& zone = Box("zone", Vec3(3, 0, 0), Vec3(2));
    zone.Get<Collider>()->isTrigger = true;
    auto& zoneLog = zone.Add<TriggerLog>();

    SceneObject& cart = w->CreateObject("cart");
    cart.Add<Rigidbody>().SetKinematic(true);
    auto& cartLog = cart.Add<TriggerLog>();
    SceneObject& nose = w->CreateObject("nose", &cart);
    nose.SetLocalPosition(Vec3(1, 0, 0));
    nose.Add<BoxCollider>();
    SceneObject& tail = w->CreateObject("tail", &cart);
    tail.SetLocalPosition(Vec3(-1, 0, 0));
    tail.Add<BoxCollider>();

    Steps(2);
    EXPECT_TRUE(zoneLog.others.empty());
    cart.SetPosition(Vec3(1.2f, 0, 0));  // only the nose reaches the zone
    Steps(1);
    EXPECT_EQ(zoneLog.others, std::vector<std::string>{"nose"});
    EXPECT_EQ(cartLog.others, std::vector<std::string>{"zone"});
    cart.SetPosition(Vec3(3, 0, 0));  // both inside now
    Steps(1);
    EXPECT_EQ(zoneLog.others, (std::vector<std::string>{"nose", "tail"}));
}

// A trigger's shape is scaled in place when its object is rescaled: what was known of its box and
// of its contacts with things that stood still meanwhile no longer holds.
TEST_F(TriggerTest, AStillTriggerGrowingOverAStillBodyReportsAndAgainAfterShrinkingAway) {
    SceneObject& zone = Box("zone", Vec3(0));
    zone.Get<Collider>()->isTrigger = true;
    auto& zoneLog = zone.Add<TriggerLog>();
    SceneObject& post = w->CreateObject("post");
    post.SetPosition(Vec3(1.5f, 0, 0));
    post.Add<SphereCollider>();
    Body(post, true);
    Steps(5);
    EXPECT_TRUE(zoneLog.others.empty());
    zone.SetLocalScale(Vec3(4));
    Steps(3);
    EXPECT_EQ(zoneLog.others, std::vector<std::string>{"post"}) << "grown over it";
    zone.SetLocalScale(Vec3(1));
    Steps(3);
    zone.SetLocalScale(Vec3(4));
    Steps(3);
    EXPECT_EQ(zoneLog.others.size(), 2u) << "shrunk away and grown over it again";
}

TEST_F(TriggerTest, ATriggerCarriedByABodyMeetsOthersButNotItsOwnBody) {
    Ground();
    SceneObject& walker = Box("walker", Vec3(0, 3, 0));
    Body(walker).constraints = RigidbodyConstraints::FreezeRotation;
    auto& walkerLog = walker.Add<TriggerLog>();
    SceneObject& sense = w->CreateObject("sense", &walker);
    auto& senseCollider = sense.Add<SphereCollider>();
    senseCollider.isTrigger = true;
    senseCollider.radius = 1.2f;
    auto& senseLog = sense.Add<TriggerLog>();
    Steps(100);
    EXPECT_NEAR(walker.position().y, 0.5f, 0.03f) << "the carried trigger does not hold the body up";
    EXPECT_EQ(senseLog.others, std::vector<std::string>{"ground"});
    EXPECT_EQ(walkerLog.others, std::vector<std::string>{"ground"}) << "the body's object hears too";
    EXPECT_EQ(senseCollider.attachedRigidbody(), walker.Get<Rigidbody>());
}

// Boxes, spheres and capsules that clearly overlap or lie clearly apart are told apart without
// Bullet's contact test, the others by it: either way each piece of a body touched reports, and
// no other. The rig is a kinematic body of a box (x -2.5..-1.5), a ball (radius 0.5 about the
// origin) and an upright pole (a capsule about x = 2, its caps' centres at y = +-0.5); a
// static stone (a ball about z = -4) stands on its own.
TEST_F(TriggerTest, EachTouchedPieceReportsWhetherDeepGrazingOrTurned) {
    enum class Kind { Sphere, Box, Capsule };
    struct Case {
        const char* name;
        Kind kind;
        float size;  // sphere radius, box edge, capsule radius (a capsule lies along x, 6 long)
        Vec3 at;
        float turnY;  // degrees about y
        std::vector<std::string> touched;
    };
    const Case cases[] = {
        {"a sphere deep in the ball", Kind::Sphere, 0.5f, Vec3(0, 0.2f, 0), 0, {"ball"}},
        {"a sphere between block and ball, into both", Kind::Sphere, 0.6f, Vec3(-1, 0, 0), 0, {"ball", "block"}},
        {"a sphere just into the ball", Kind::Sphere, 0.5f, Vec3(0, 0.996f, 0), 0, {"ball"}},
        {"a sphere just off the ball", Kind::Sphere, 0.5f, Vec3(0, 1.004f, 0), 0, {}},
        {"a sphere on the pole's cap", Kind::Sphere, 0.3f, Vec3(2.3f, 1.2f, 0), 0, {"pole"}},
        {"a box off the pole's cap, corner to it", Kind::Box, 1, Vec3(2.95f, 1.35f, 0), 0, {}},
        {"a box just into the block's face", Kind::Box, 1, Vec3(-2, 0, 0.996f), 0, {"block"}},
        {"a box just off the block's face", Kind::Box, 1, Vec3(-2, 0, 1.004f), 0, {}},
        // Turned so that a face looks at the block's edge (x = -2.5, z = 0.5) from 0.004 off it
        // or into it.
        {"a turned box's face just off the block's edge", Kind::Box, 1, Vec3(-2.85638f, 0, 0.85638f), 45, {}},
        {"a turned box's face just into the block's edge", Kind::Box, 1, Vec3(-2.85073f, 0, 0.85073f), 45,
         {"block"}},
        {"a box turned into block and ball", Kind::Box, 1, Vec3(-1, 0, 0), 45, {"ball", "block"}},
        {"a box over the whole rig", Kind::Box, 5, Vec3(0), 0, {"ball", "block", "pole"}},
        {"a capsule over the rig, into the pole's cap only", Kind::Capsule, 0.2f, Vec3(0, 0.9f, 0), 0, {"pole"}},
        {"a capsule through the rig", Kind::Capsule, 0.2f, Vec3(0, 0, 0.5f), 0, {"ball", "block", "pole"}},
        {"a capsule turned across the ball", Kind::Capsule, 0.2f, Vec3(0, 0, 0), 90, {"ball"}},
        {"a sphere into the stone", Kind::Sphere, 0.5f, Vec3(0, 0, -3.2f), 0, {"stone"}},
        {"a box just off the stone", Kind::Box, 1, Vec3(0, 0, -4 + 1.004f), 0, {}},
        {"a capsule just into the stone", Kind::Capsule, 0.2f, Vec3(0, 0, -4 + 0.696f), 0, {"stone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        SceneObject& rig = fresh->CreateObject("rig");
        rig.Add<Rigidbody>().SetKinematic(true);
        SceneObject& block = fresh->CreateObject("block", &rig);
        block.SetLocalPosition(Vec3(-2, 0, 0));
        block.Add<BoxCollider>();
        fresh->CreateObject("ball", &rig).Add<SphereCollider>();
        SceneObject& pole = fresh->CreateObject("pole", &rig);
        pole.SetLocalPosition(Vec3(2, 0, 0));
        pole.Add<CapsuleCollider>();
        SceneObject& stone = fresh->CreateObject("stone");
        stone.SetPosition(Vec3(0, 0, -4));
        stone.Add<SphereCollider>();

        SceneObject& probe = fresh->CreateObject("probe");
        probe.SetPosition(Vec3(0, 20, 0));
        Collider* shape = nullptr;
        switch (c.kind) {
            case Kind::Sphere: {
                auto& s = probe.Add<SphereCollider>();
                s.radius = c.size;
                shape = &s;
                break;
            }
            case Kind::Box:
                probe.SetLocalScale(Vec3(c.size));
                shape = &probe.Add<BoxCollider>();
                break;
            case Kind::Capsule: {
                auto& s = probe.Add<CapsuleCollider>();
                s.radius = c.size;
                s.height = 6;
                s.direction = 0;
                shape = &s;
                break;
            }
        }
        shape->isTrigger = true;
        auto& log = probe.Add<TriggerLog>();
        fresh.Frames(2, kStep);
        probe.SetPosition(c.at);  // a moved trigger meets static geometry too
        probe.SetRotation(QuatFromEuler(Vec3(0, c.turnY, 0)));
        fresh.Frames(2, kStep);
        std::sort(log.others.begin(), log.others.end());
        EXPECT_EQ(log.others, c.touched);
    }
}

// Colliders without a body, and bodies, look again at their objects only when a placement may
// have changed: every way of moving one (its own, through the objects above it, by a new parent)
// is seen, each time. The stone (a small ball) sits under an arm under a base; each move takes it
// onto the zone at x = 5 and back to where it was.
TEST_F(TriggerTest, GeometryMovedThroughItsParentsIsFollowedEachTime) {
    struct Rig {
        SceneObject *base, *arm, *stone, *stand;
    };
    struct Move {
        const char* name;
        void (*onto)(const Rig&);
        void (*back)(const Rig&);
    };
    const Move moves[] = {
        {"the stone itself", [](const Rig& r) { r.stone->SetPosition(Vec3(5, 0, 0)); },
         [](const Rig& r) { r.stone->SetPosition(Vec3(0, -5, 0)); }},
        {"its parent", [](const Rig& r) { r.arm->SetPosition(Vec3(2.5f, -2.5f, 0)); },
         [](const Rig& r) { r.arm->SetPosition(Vec3(-2.5f, -7.5f, 0)); }},
        {"its grandparent, twice a frame",
         [](const Rig& r) {
             r.base->SetPosition(Vec3(0, 9, 0));
             r.base->SetPosition(Vec3(5, 5, 0));
         },
         [](const Rig& r) {
             r.base->SetPosition(Vec3(0, 9, 0));
             r.base->SetPosition(Vec3(0));
         }},
        {"its grandparent turned", [](const Rig& r) { r.base->SetRotation(QuatFromEuler(Vec3(0, 0, 90))); },
         [](const Rig& r) { r.base->SetRotation(Quat(1, 0, 0, 0)); }},
        {"its parent scaled", [](const Rig& r) { r.arm->SetLocalScale(Vec3(3)); },
         [](const Rig& r) { r.arm->SetLocalScale(Vec3(1)); }},
        {"a new parent", [](const Rig& r) { r.stone->SetParent(r.stand, false); },
         [](const Rig& r) { r.stone->SetParent(r.arm, false); }},
    };
    struct Stone {
        const char* name;
        bool trigger;
        enum class Body { None, Kinematic, Dynamic } body;
    };
    const Stone kStones[] = {
        {"the zone a trigger", false, Stone::Body::None},
        {"the stone a trigger", true, Stone::Body::None},
        {"the stone a kinematic body", false, Stone::Body::Kinematic},
        {"the stone a dynamic body", false, Stone::Body::Dynamic},
    };
    for (const Move& m : moves)
        for (const Stone& kind : kStones) {
            SCOPED_TRACE(std::string(m.name) + ", " + kind.name);
            const bool stoneIsTrigger = kind.trigger;
            TestWorld fresh;
            SceneObject& zone = fresh->CreateObject("zone");
            zone.SetPosition(Vec3(5, 0, 0));
            zone.Add<BoxCollider>().isTrigger = !stoneIsTrigger;
            auto& zoneLog = zone.Add<TriggerLog>();
            Rig r{};
            r.stand = &fresh->CreateObject("stand");
            r.stand->SetPosition(Vec3(2.5f, -2.5f, 0));
            r.base = &fresh->CreateObject("base");
            r.arm = &fresh->CreateObject("arm", r.base);
            r.arm->SetLocalPosition(Vec3(-2.5f, -7.5f, 0));
            r.stone = &fresh->CreateObject("stone", r.arm);
            r.stone->SetLocalPosition(Vec3(2.5f, 2.5f, 0));  // at (0, -5, 0)
            auto& ball = r.stone->Add<SphereCollider>();
            ball.radius = 0.2f;
            ball.isTrigger = stoneIsTrigger;
            if (kind.body != Stone::Body::None) {
                Rigidbody& rb = Body(*r.stone, kind.body == Stone::Body::Kinematic);
                rb.SetUseGravity(false);
            }
            fresh.Frames(3, kStep);
            ASSERT_TRUE(zoneLog.others.empty());
            for (size_t round = 1; round <= 2; ++round) {
                m.onto(r);
                fresh.Frames(2, kStep);
                EXPECT_EQ(zoneLog.others.size(), round) << "moved onto the zone";
                m.back(r);
                fresh.Frames(2, kStep);
                EXPECT_EQ(zoneLog.others.size(), round) << "moved back";
                EXPECT_NEAR(r.stone->position().y, -5, 1e-4f) << "back where it was";
            }
            EXPECT_EQ(zoneLog.others, (std::vector<std::string>{"stone", "stone"}));
        }
}

}  // namespace
}  // namespace bs::test
