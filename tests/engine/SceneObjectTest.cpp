// Scene objects: placement in a hierarchy, activation, handles, destruction, searches.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// Passes when each of the three components differs by less than 1e-4, an absolute tolerance, so it
// suits the small coordinates used here. It uses EXPECT rather than ASSERT, so a miss prints both
// vectors and the test carries on.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Global because the Switch that counts into it is gone by the time a test reads the count. It
// adds up across tests, so a test that checks it must set it to 0 first.
int g_destroySteps = 0;

// Records its enable and disable steps.
class Switch : public Component {
public:
    // Counted per instance. A Switch added to an active object already has enables == 1 when Add
    // returns.
    int enables = 0, disables = 0, frames = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnFrame() override { ++frames; }
    void OnDestroy() override { ++g_destroySteps; }
};
BS_REGISTER_COMPONENT(Switch)

class SceneObjectTest : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each TEST_F, so no objects carry over from one test to the
    // next.
    test::TestWorld w;
};

TEST_F(SceneObjectTest, ChildPlacementFollowsParent) {
    auto& parent = w->CreateObject("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(QuatFromEuler({0, 90, 0}));  // forward now points along +x
    parent.SetLocalScale({2, 2, 2});
    auto& child = w->CreateObject("child", &parent);
    // Scale applies first, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), turns to
    // (2, 0, 0) and moves by (10, 0, 0) to (12, 0, 0).
    child.SetLocalPosition({0, 0, 1});

    ExpectNear(parent.forward(), {1, 0, 0}, "parent forward");
    ExpectNear(child.position(), {12, 0, 0}, "child world position");
    ExpectNear(child.lossyScale(), {2, 2, 2}, "child world scale");

    // The way back from world to local: less the parent's position this is (0, 4, 0), the turn
    // about y leaves it alone, and halving by the scale gives (0, 2, 0).
    child.SetPosition({10, 4, 0});
    ExpectNear(child.localPosition(), {0, 2, 0}, "local from world");
}

TEST_F(SceneObjectTest, ReparentingKeepsWorldPlacementOrLocal) {
    auto& a = w->CreateObject("a");
    a.SetPosition({5, 0, 0});
    a.SetRotation(QuatFromEuler({0, 90, 0}));
    auto& b = w->CreateObject("b");
    b.SetPosition({1, 2, 3});

    // With true the local placement is recomputed so that the world one stays; with false, as for
    // c below, the local values stay and the world placement changes.
    b.SetParent(&a, true);
    ExpectNear(b.position(), {1, 2, 3}, "kept world position");
    ExpectNear(b.forward(), {0, 0, 1}, "kept world rotation");

    auto& c = w->CreateObject("c");
    c.SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) now points along a's forward, +x, so c lands at (5, 0, 0) + (1, 0, 0).
    c.SetParent(&a, false);
    ExpectNear(c.position(), {6, 0, 0}, "kept local position");

    b.SetParent(nullptr, true);
    ExpectNear(b.position(), {1, 2, 3}, "back at the root");
    // Only c is left: moving b to the root must also take it out of a's list of children.
    EXPECT_EQ(a.childCount(), 1);
}

// The world placement worked out from scratch through every parent, as no cache would.
Mat4 ChainMatrix(const SceneObject& o) {
    // Scale acts first, then rotation, then translation. The results are compared bit for bit, so
    // the grouping of these products matters: float matrix products grouped differently can round
    // differently.
    const Mat4 local = glm::translate(Mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                       glm::scale(Mat4(1), o.localScale());
    // The parent's matrix goes on the left, and the recursion ends at the object without a parent.
    return o.parent() ? ChainMatrix(*o.parent()) * local : local;
}
// Multiplies rotations alone, parent first, instead of extracting them from the matrix, where
// scale would be mixed in.
Quat ChainRotation(const SceneObject& o) {
    return o.parent() ? ChainRotation(*o.parent()) * o.localRotation() : o.localRotation();
}
// A plain product per component that ignores rotations between the levels, so it need not match
// the true stretch of a turned child under an unevenly scaled parent.
Vec3 ChainScale(const SceneObject& o) {
    return o.parent() ? ChainScale(*o.parent()) * o.localScale() : o.localScale();
}

// Objects keep their world placement between questions; a change anywhere above must reach every
// object under it, to the bit, however often it was asked before.
TEST_F(SceneObjectTest, WorldPlacementFollowsEveryChangeAboveIt) {
    auto& root = w->CreateObject("root");
    auto& mid = w->CreateObject("mid", &root);
    auto& leaf = w->CreateObject("leaf", &mid);
    auto& other = w->CreateObject("other");
    other.SetPosition({-3, 1, 2});
    root.SetPosition({1, 2, 3});
    mid.SetLocalPosition({0, 1, 0});
    mid.SetLocalRotation(QuatFromEuler({0, 30, 0}));
    leaf.SetLocalPosition({0.5f, 0, 2});

    // One change to the chain. The lambdas capture nothing, which lets them convert to plain
    // function pointers; the objects come in as arguments.
    struct Case {
        const char* change;
        void (*apply)(SceneObject& root, SceneObject& mid, SceneObject& leaf, SceneObject& other);
    };
    // The order matters, as each change builds on the ones before: "the new parent moved" tests
    // something only while mid hangs under other. The last entry puts mid back under root, so the
    // next pass over the table starts from the same hierarchy, though not from the same
    // placements.
    const Case cases[] = {
        {"root local position", [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.SetLocalPosition({4, 0, -1}); }},
        {"root rotation", [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.SetRotation(QuatFromEuler({10, 45, 0})); }},
        {"root scale", [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.SetLocalScale({2, 0.5f, 1}); }},
        {"mid world position", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.SetPosition({0, 5, 0}); }},
        {"mid turned", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.Rotate({0, 15, 0}); }},
        {"leaf moved itself", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) { l.Translate({0, 0, 1}); }},
        {"leaf placed in the world", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) { l.SetPosition({2, -1, 3}); }},
        {"mid moved under another parent", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject& o) { m.SetParent(&o, false); }},
        {"the new parent moved", [](SceneObject&, SceneObject&, SceneObject&, SceneObject& o) { o.SetLocalPosition({7, 0, 0}); }},
        {"mid back at the root, world kept", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.SetParent(nullptr, true); }},
        {"mid set to the placement it has", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) {
             // Writes back equal values; whether or not the setters skip such writes, the
             // placement read afterwards must still be right.
             m.SetLocalPosition(m.localPosition());
             m.SetLocalRotation(m.localRotation());
             m.SetLocalScale(m.localScale());
         }},
        // Equal but not the same bits: the world scale shows the sign of a zero.
        {"leaf flattened", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) { l.SetLocalScale({1, 0.0f, 1}); }},
        {"leaf flattened the other way", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) {
             // -0.0f == 0.0f holds, so a setter that skipped equal values by == would drop this
             // write and leave the old sign. Only signbit tells the two zeros apart.
             l.SetLocalScale({1, -0.0f, 1});
             EXPECT_TRUE(std::signbit(l.localScale().y)) << "set, not taken as the same";
             EXPECT_TRUE(std::signbit(l.lossyScale().y));
         }},
        {"leaf at full size again", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) { l.SetLocalScale({1, 1, 1}); }},
        {"mid back under the root", [](SceneObject& r, SceneObject& m, SceneObject&, SceneObject&) { m.SetParent(&r, false); }},
    };
    // What was asked before a change decides which parts of the placement are cached then.
    struct Asked {
        const char* what;
        void (*ask)(const SceneObject& leaf);
    };
    const Asked asked[] = {
        {"everything asked before", [](const SceneObject& l) {
             (void)l.position();
             (void)l.rotation();
             (void)l.worldToLocal();
             (void)l.parent()->worldToLocal();
         }},
        {"the position asked before", [](const SceneObject& l) { (void)l.position(); }},
        {"the rotation asked before", [](const SceneObject& l) { (void)l.rotation(); }},
        {"the matrix asked before", [](const SceneObject& l) { (void)l.localToWorld(); }},
    };
    // To the bit, zeros' signs included.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    // Each way of asking runs through the whole table of changes, on the same four objects.
    for (const Asked& a : asked) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.change) + ", " + a.what);
            // Nothing cached from the last round's questions: move the top object and put it back.
            SceneObject* top = &leaf;
            while (top->parent()) top = top->parent();
            // A copy, since the next line changes the position. The step by 1 is a real change
            // that drops cached placements below the top object, and the second call restores the
            // value. The top may be root, other or mid, depending on the changes so far.
            const Vec3 at = top->localPosition();
            top->SetLocalPosition(at + Vec3(1));
            top->SetLocalPosition(at);
            // Must come after the reset and before the change: it fills just the chosen caches,
            // which the change then has to invalidate.
            a.ask(leaf);
            c.apply(root, mid, leaf, other);
            EXPECT_TRUE(same(leaf.localToWorld(), ChainMatrix(leaf)));
            // While leaf is flattened its matrix has no inverse and the result can hold NaN.
            // Comparing bytes still works there, whereas == is false for NaN even against itself.
            EXPECT_TRUE(same(leaf.worldToLocal(), glm::inverse(ChainMatrix(leaf))));
            EXPECT_TRUE(same(leaf.rotation(), ChainRotation(leaf)));
            // Worked out as the parent's matrix times the local position, the route whose rounding
            // is expected here. leaf keeps a parent throughout the table, so the dereference
            // holds.
            EXPECT_TRUE(same(leaf.position(), Vec3(ChainMatrix(*leaf.parent()) * Vec4(leaf.localPosition(), 1))));
            EXPECT_TRUE(same(leaf.lossyScale(), ChainScale(leaf)));
        }
    }
}

TEST_F(SceneObjectTest, TranslateAndRotateUseTheObjectsOwnFrame) {
    auto& o = w->CreateObject("o");
    o.Rotate({0, 90, 0});
    o.Translate({0, 0, 2});  // forward is +x now
    ExpectNear(o.position(), {2, 0, 0}, "translate along own forward");
    // The axis tells the two readings apart: about the world's x axis a forward of +x would not
    // move, but about the object's own right axis it swings up to +y.
    o.Rotate({-90, 0, 0});  // pitch up about the own right axis
    ExpectNear(o.forward(), {0, 1, 0}, "own-axis rotation");

    auto& looker = w->CreateObject("looker");
    looker.SetPosition({0, 0, 0});
    // The argument is a point to face, not a direction; from the origin, (0, 0, -5) gives the unit
    // forward (0, 0, -1).
    looker.LookAt({0, 0, -5});
    ExpectNear(looker.forward(), {0, 0, -1}, "look-at");
    looker.LookAt({3, 0, 0});
    ExpectNear(looker.forward(), {1, 0, 0}, "look-at");
}

TEST_F(SceneObjectTest, ActivationRunsEnableAndDisableOnlyOnEffectiveChanges) {
    auto& parent = w->CreateObject("parent");
    auto& child = w->CreateObject("child", &parent);
    auto& sw = child.Add<Switch>();
    EXPECT_EQ(sw.enables, 1);

    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(sw.disables, 1);

    child.SetActive(false);  // already off through its parent: no step
    // The child's own switch is still off, so turning the parent on changes nothing for it and
    // enables stays at 1.
    parent.SetActive(true);
    EXPECT_EQ(sw.enables, 1);
    child.SetActive(true);
    EXPECT_EQ(sw.enables, 2);

    // The component's own switch, apart from the object's: it runs the disable step as well, the
    // second after the one caused by the parent.
    sw.SetEnabled(false);
    w.Frames(3);
    EXPECT_EQ(sw.frames, 0) << "a disabled component gets no frame steps";
    EXPECT_EQ(sw.disables, 2);
    sw.SetEnabled(true);
    w.Frames(3);
    EXPECT_EQ(sw.frames, 3);
}

TEST_F(SceneObjectTest, HandlesReadEmptyOnceDestructionIsApplied) {
    auto& root = w->CreateObject("root");
    auto& child = w->CreateObject("child", &root);
    auto& sw = child.Add<Switch>();
    child.SetTag("myTower");
    g_destroySteps = 0;
    Ref<SceneObject> rootRef(&root);
    Ref<Switch> swRef(&sw);

    // Only queues the destruction, which takes the child along with its parent at the end of the
    // frame.
    w->Destroy(root);
    EXPECT_TRUE(rootRef) << "still live until the end of the frame";
    EXPECT_TRUE(swRef);
    EXPECT_EQ(w->FindByName("child"), &child) << "still found by searches";
    EXPECT_EQ(w->FindAllWithTag("myTower"), std::vector<SceneObject*>{&child});

    w.Frames(1);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(swRef) << "a component handle dies with its object's parent";
    EXPECT_EQ(w->FindByName("child"), nullptr);
    EXPECT_TRUE(w->FindAllWithTag("myTower").empty());
    // The child goes through its parent, and its step must run exactly once on that path.
    EXPECT_EQ(g_destroySteps, 1) << "the destroy step ran once";

    // A slot reused by a new object does not revive an old handle.
    auto& fresh = w->CreateObject("fresh");
    EXPECT_FALSE(rootRef);
    EXPECT_TRUE(Ref<SceneObject>(&fresh));
}

TEST_F(SceneObjectTest, HandlesKeptPastTheirWorldReadEmpty) {
    Ref<SceneObject> kept, keptChild;
    Ref<Switch> keptSwitch;
    {
        // A second world beside the fixture's, destroyed at the closing brace while the three
        // handles outside live on.
        World gone(w->config());
        auto& o = gone.CreateObject("kept");
        auto& child = gone.CreateObject("child", &o);
        keptSwitch = &child.Add<Switch>();
        kept = &o;
        keptChild = &child;
        ASSERT_TRUE(kept && keptChild && keptSwitch);
    }
    // Read after the world has gone (ASan would stop on a read of freed memory).
    EXPECT_FALSE(kept);
    EXPECT_FALSE(keptChild);
    EXPECT_FALSE(keptSwitch);
    EXPECT_FALSE(keptSwitch.Object());

    // Later worlds take over the table and fill the very same slots: still empty.
    for (int round = 0; round < 3; ++round) {
        // Creates objects and a component in the same order as the first world did, and is itself
        // destroyed at the end of each round.
        World next(w->config());
        auto& a = next.CreateObject("a");
        auto& b = next.CreateObject("b", &a);
        b.Add<Switch>();
        EXPECT_FALSE(kept) << round;
        EXPECT_FALSE(keptChild) << round;
        EXPECT_FALSE(keptSwitch) << round;
        EXPECT_TRUE(Ref<SceneObject>(&a) && Ref<SceneObject>(&b)) << round;
        // An emptied handle must not compare equal to a live one, even if both name the same slot.
        EXPECT_FALSE(kept == Ref<SceneObject>(&a));
    }
}

TEST_F(SceneObjectTest, DelayedDestructionWaitsForScaledTime) {
    auto& o = w->CreateObject("o");
    Ref<SceneObject> ref(&o);
    w->Destroy(o, 0.5f);
    w.Frames(29);  // 0.483 s
    EXPECT_TRUE(ref);
    w.Frames(1);
    EXPECT_FALSE(ref);

    auto& p = w->CreateObject("p");
    Ref<SceneObject> pref(&p);
    w->Destroy(p, 0.1f);
    // The 60 frames make 1 s of unscaled time, ten times the delay, so a timer on the unscaled
    // clock would fire here.
    w->time.timeScale = 0;
    w.Frames(60);
    EXPECT_TRUE(pref) << "time scale 0 holds the timer";
}

TEST_F(SceneObjectTest, SearchesByTagAndKind) {
    auto& a = w->CreateObject("a");
    auto& b = w->CreateObject("b");
    auto& c = w->CreateObject("c");
    auto& d = w->CreateObject("d", &b);
    // Tagged in the order c, a, d, b, unlike the creation order a, b, c, d, so a list kept in
    // tagging order would fail the checks below.
    for (auto* o : {&c, &a, &d, &b}) o->SetTag("myTower");
    c.SetActive(false);

    auto found = w->FindAllWithTag("myTower");
    EXPECT_EQ(found, (std::vector<SceneObject*>{&a, &b, &d})) << "active only, in creation order";
    EXPECT_TRUE(w->FindAllWithTag("mytower").empty()) << "tags compare exactly";
    a.SetTag(kUntagged);
    c.SetActive(true);
    EXPECT_EQ(w->FindAllWithTag("myTower"), (std::vector<SceneObject*>{&b, &c, &d})) << "retagged and re-activated";
    a.SetTag("myTower");
    EXPECT_EQ(w->FindAllWithTag("myTower").front(), &a) << "creation order, not tagging order";

    EXPECT_EQ(w->FindFirst<Switch>(), nullptr);
    // d gains its Switch before b does, yet b was created first and must be the answer.
    auto& s2 = d.Add<Switch>();
    b.Add<Switch>();
    EXPECT_EQ(w->FindFirst<Switch>(), b.Get<Switch>()) << "first in creation order of objects";
    (void)s2;
    EXPECT_EQ(b.Find("d"), &d);
}

TEST_F(SceneObjectTest, DestroyingDuringAFrameStepIsSafe) {
    // Components destroy each other from inside frame steps: no step reaches a destroyed one
    // after the frame, and none is skipped within it.
    class Killer : public Component {
    public:
        // A handle rather than a pointer: once the victim is gone it reads empty, so the killer's
        // later frames skip the call instead of using a dead object.
        Ref<SceneObject> victim;
        void OnFrame() override {
            if (victim) world().Destroy(*victim);
        }
    };
    auto& victim = w->CreateObject("victim");
    auto& sw = victim.Add<Switch>();
    auto& killerObj = w->CreateObject("killer");
    auto& killer = killerObj.Add<Killer>();
    killer.victim = Ref<SceneObject>(&victim);
    Ref<Switch> swRef(&sw);
    w.Frames(1);
    EXPECT_FALSE(swRef);
    w.Frames(2);  // no crash, nothing dangling
}

}  // namespace
}  // namespace bs
