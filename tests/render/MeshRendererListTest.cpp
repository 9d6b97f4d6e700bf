#include <algorithm>

#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

std::vector<MeshRenderer*> Sorted(const World& w) {
    auto v = MeshRenderer::Enabled(w);
    std::sort(v.begin(), v.end());
    return v;
}

// The renderer draws from this list alone, so it must follow every way a renderer comes and goes.
TEST(MeshRendererList, FollowsEnablingActivationAndDestruction) {
    test::TestWorld w(true);
    std::vector<MeshRenderer*> r;
    SceneObject& parent = w->CreateObject("parent");
    for (int i = 0; i < 5; ++i) r.push_back(&w->CreateObject("r" + std::to_string(i), i >= 3 ? &parent : nullptr).Add<MeshRenderer>());
    auto expect = [&](std::vector<MeshRenderer*> want, const char* when) {
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Sorted(*w), want) << when;
    };
    expect(r, "all made");

    r[0]->SetEnabled(false);  // the first entry goes: the last one moves into its slot
    expect({r[1], r[2], r[3], r[4]}, "one disabled");
    parent.SetActive(false);
    expect({r[1], r[2]}, "parent off");
    r[0]->SetEnabled(true);
    r[0]->SetEnabled(true);  // twice is once
    expect({r[0], r[1], r[2]}, "re-enabled");
    parent.SetActive(true);
    expect({r[0], r[1], r[2], r[3], r[4]}, "parent on");

    r[2]->visible = false;  // hidden renderers stay listed; drawing skips them
    w->Destroy(r[1]->gameObject());
    w->Destroy(parent);
    w.Frames(1);
    expect({r[0], r[2]}, "destroyed");

    test::TestWorld other(true);
    EXPECT_TRUE(MeshRenderer::Enabled(*other).empty());
}

}  // namespace
}  // namespace bs
