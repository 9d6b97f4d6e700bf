// The world's first-of-a-kind search keeps its answers between calls: they must stay the very
// component a walk through the scene would find, as objects are made, gain components and go.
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

struct Case {
    const char* name;
    std::vector<Op> ops;
    // The object whose first Kind is the answer at the end (an index of made objects), or -1.
    int expectKindOn;
    // Whether the answer at the end is a SubKind.
    bool expectSub = false;
};

const Case kCases[] = {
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
void Play(const Case& c, bool checkEachStep) {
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
    if (expected) EXPECT_EQ(dynamic_cast<SubKind*>(expected) != nullptr, c.expectSub);
}

TEST(FindFirstTest, StaysTheFirstInCreationOrder) {
    for (const Case& c : kCases) {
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

}  // namespace
}  // namespace bs
