// What the world keeps for its searches must stay what a walk through the scene would give, as
// objects are made, gain components and go: the first component of each kind asked for, and the
// creation-order and tag lists that destruction takes objects out of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

class Kind : public Component {};
class SubKind : public Kind {};
class Unrelated : public Component {};

// The answer of a plain walk through the scene, creation order.
template <class T>
T* Walk(World& w) {
    for (SceneObject* o : w.objects())
        if (T* t = o->Get<T>()) return t;
    return nullptr;
}

enum class Do {
    Make,         // a new root object
    MakeChild,    // a new object under `object`
    AddKind,      // `object` gains a Kind
    AddSubKind,   // `object` gains a SubKind (a Kind too)
    AddUnrelated, // `object` gains a component of another kind
    Destroy,      // queues `object` for destruction (it goes at the end of the frame)
    Deactivate,   // switches `object` off
    Frame,        // runs one frame
};

struct Op {
    Do what;
    int object = -1;  // index among the objects made so far
};

struct SearchCase {
    const char* name;
    std::vector<Op> ops;
    // The object whose first Kind is the answer at the end (an index of made objects), or -1.
    int expectKindOn;
    // Whether the answer at the end is a SubKind.
    bool expectSub = false;
};

const SearchCase kCases[] = {
    {"none yet", {{Do::Make}, {Do::AddUnrelated, 0}}, -1},
    {"added to a new object", {{Do::Make}, {Do::AddKind, 0}}, 0},
    {"an object made earlier gains the kind later",
     {{Do::Make}, {Do::Make}, {Do::AddKind, 1}, {Do::AddKind, 0}}, 0},
    {"a later object's does not come first",
     {{Do::Make}, {Do::AddKind, 0}, {Do::Make}, {Do::AddKind, 1}}, 0},
    {"a second one on the same object does not come first",
     {{Do::Make}, {Do::AddUnrelated, 0}, {Do::AddKind, 0}, {Do::AddSubKind, 0}}, 0, false},
    {"a derived kind counts", {{Do::Make}, {Do::AddSubKind, 0}, {Do::Make}, {Do::AddKind, 1}}, 0, true},
    {"queued for destruction is still found until the frame ends",
     {{Do::Make}, {Do::AddKind, 0}, {Do::Make}, {Do::AddKind, 1}, {Do::Destroy, 0}}, 0},
    {"the found one destroyed: the next takes over",
     {{Do::Make}, {Do::AddKind, 0}, {Do::Make}, {Do::AddSubKind, 1}, {Do::Destroy, 0}, {Do::Frame}}, 1, true},
    {"the found one destroyed: none is left", {{Do::Make}, {Do::AddKind, 0}, {Do::Destroy, 0}, {Do::Frame}}, -1},
    {"destroyed with its parent",
     {{Do::Make}, {Do::MakeChild, 0}, {Do::AddKind, 1}, {Do::Make}, {Do::AddKind, 2}, {Do::Destroy, 0}, {Do::Frame}},
     2},
    {"another object destroyed leaves the answer",
     {{Do::Make}, {Do::Make}, {Do::AddKind, 1}, {Do::Make}, {Do::AddKind, 2}, {Do::Destroy, 0}, {Do::Frame}}, 1},
    {"gone, then an earlier survivor gains one",
     {{Do::Make}, {Do::Make}, {Do::AddKind, 1}, {Do::Destroy, 1}, {Do::Frame}, {Do::AddKind, 0}}, 0},
    {"gone, then a new object gains one",
     {{Do::Make}, {Do::AddKind, 0}, {Do::Destroy, 0}, {Do::Frame}, {Do::Make}, {Do::AddSubKind, 1}}, 1, true},
    {"switched off is still found", {{Do::Make}, {Do::AddKind, 0}, {Do::Deactivate, 0}, {Do::Frame}}, 0},
};

// Runs a case, comparing every kind's answer with a walk after each step (`checkEachStep`) or
// only at the end, so that both an answer kept up step by step and one worked out late are seen.
void Play(const SearchCase& c, bool checkEachStep) {
    test::TestWorld w;
    std::vector<SceneObject*> made;
    auto check = [&](const std::string& when) {
        EXPECT_EQ(w->FindFirst<Kind>(), Walk<Kind>(*w)) << when;
        EXPECT_EQ(w->FindFirst<SubKind>(), Walk<SubKind>(*w)) << when;
        EXPECT_EQ(w->FindFirst<Unrelated>(), Walk<Unrelated>(*w)) << when;
    };
    for (size_t i = 0; i < c.ops.size(); ++i) {
        const Op& op = c.ops[i];
        SceneObject* o = op.object >= 0 ? made[size_t(op.object)] : nullptr;
        switch (op.what) {
            case Do::Make: made.push_back(&w->CreateObject("o" + std::to_string(made.size()))); break;
            case Do::MakeChild: made.push_back(&w->CreateObject("o" + std::to_string(made.size()), o)); break;
            case Do::AddKind: o->Add<Kind>(); break;
            case Do::AddSubKind: o->Add<SubKind>(); break;
            case Do::AddUnrelated: o->Add<Unrelated>(); break;
            case Do::Destroy: w->Destroy(*o); break;
            case Do::Deactivate: o->SetActive(false); break;
            case Do::Frame: w.Frames(1); break;
        }
        if (checkEachStep) check("after step " + std::to_string(i));
    }
    check("at the end");
    Kind* expected = c.expectKindOn >= 0 ? made[size_t(c.expectKindOn)]->Get<Kind>() : nullptr;
    EXPECT_EQ(w->FindFirst<Kind>(), expected);
    if (expected) {
        EXPECT_EQ(dynamic_cast<SubKind*>(expected) != nullptr, c.expectSub);
    }
}

TEST(FindFirstTest, StaysTheFirstInCreationOrder) {
    for (const SearchCase& c : kCases) {
        for (bool eachStep : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (eachStep ? " (asked at every step)" : " (asked at the end)"));
            Play(c, eachStep);
        }
    }
}

// A destruction step that asks while its own object is going finds what the walk finds then:
// the objects being destroyed are still in the scene during their destruction steps.
TEST(FindFirstTest, AskedDuringDestruction) {
    struct Asker : public Component {
        Kind** out = nullptr;
        void OnDestroy() override { *out = world().FindFirst<Kind>(); }
    };
    test::TestWorld w;
    auto& a = w->CreateObject("a");
    Kind* first = &a.Add<Kind>();
    Kind* seen = nullptr;
    a.Add<Asker>().out = &seen;
    auto& b = w->CreateObject("b");
    Kind* second = &b.Add<Kind>();
    EXPECT_EQ(w->FindFirst<Kind>(), first);
    w->Destroy(a);
    w.Frames(1);
    EXPECT_EQ(seen, first) << "still in the scene during its destruction step";
    EXPECT_EQ(w->FindFirst<Kind>(), second) << "gone after it";
}

struct DestroyCase {
    const char* name;
    int objects;  // made in order; every fifth one gets the next two as children
    // Destroyed in one frame each, in the order given.
    std::vector<std::vector<int>> frames;
    // A destruction step of this object destroys object `alsoDestroys` (-1: none).
    int destroyer = -1, alsoDestroys = -1;
};

const DestroyCase kDestroyCases[] = {
    {"one of many", 60, {{17}}},
    {"the first and the last", 60, {{0, 59}}},
    {"a parent with its children", 60, {{10}}},
    {"a child, then its parent", 60, {{11}, {10}}},
    {"several out of creation order, over frames", 60, {{31, 3, 22}, {44}, {1, 2}}},
    {"most of the scene at once", 60, {{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 1, 2, 3}}},
    {"a destruction step destroys another", 60, {{23}}, 23, 48},
    {"a small scene", 6, {{2}}},
};

// Destroys `other` in its destruction step.
class Destroyer : public Component {
public:
    Ref<> other;
    void OnDestroy() override {
        if (other) world().Destroy(*other);
    }
};

TEST(SceneListsTest, DestructionKeepsTheCreationAndTagListsInOrder) {
    const char* const tags[] = {"green", "blue", "myTower"};
    for (const DestroyCase& c : kDestroyCases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w;
        // Taken before any object has the tag: the list follows the scene from then on.
        const std::vector<SceneObject*>& greens = w->TaggedObjects("green");
        std::vector<SceneObject*> made;
        for (int i = 0; i < c.objects; ++i) {
            SceneObject* parent = i % 5 == 1 || i % 5 == 2 ? made[size_t(i - (i % 5))] : nullptr;
            SceneObject& o = w->CreateObject("o" + std::to_string(i), parent);
            if (i % 4 != 3) o.SetTag(tags[i % 3]);
            made.push_back(&o);
        }
        if (c.destroyer >= 0) made[size_t(c.destroyer)]->Add<Destroyer>().other = made[size_t(c.alsoDestroys)];
        std::vector<bool> gone(made.size(), false);
        auto goes = [&](int i) {
            gone[size_t(i)] = true;
            if (i % 5 == 0)
                for (int k = i + 1; k < i + 3 && k < c.objects; ++k) gone[size_t(k)] = true;
        };
        for (const std::vector<int>& frame : c.frames) {
            for (int i : frame) {
                w->Destroy(*made[size_t(i)]);
                goes(i);
                if (i == c.destroyer) goes(c.alsoDestroys);
            }
            w.Frames(1);
            std::vector<SceneObject*> live;
            for (size_t i = 0; i < made.size(); ++i)
                if (!gone[i]) live.push_back(made[i]);
            EXPECT_EQ(w->objects(), live);
            for (const char* tag : tags) {
                std::vector<SceneObject*> tagged;
                for (SceneObject* o : live)
                    if (o->CompareTag(tag)) tagged.push_back(o);
                EXPECT_EQ(w->FindAllWithTag(tag), tagged) << tag;
                EXPECT_EQ(w->TaggedObjects(tag), tagged) << tag;
                if (std::string(tag) == "green") {
                    EXPECT_EQ(greens, tagged);
                }
            }
            // Objects made now go behind the survivors, and into their tag's list in order.
            SceneObject& late = w->CreateObject("late");
            late.SetTag("green");
            made.push_back(&late);
            gone.push_back(false);
            EXPECT_EQ(w->objects().back(), &late);
            EXPECT_EQ(w->FindAllWithTag("green").back(), &late);
        }
    }
}

}  // namespace
}  // namespace bs
