// The small level data components: a tower keeps a copy of its starting bricks.
#include <gtest/gtest.h>

#include "match/Tower.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

TEST(Tower, CopiesItsStartingBricksInOrderAtItsFirstFrame) {
    test::TestWorld w{true};
    w.assets.Write("templates/towers.json", R"({"root": {"name": "towers", "children": [
        {"name": "full", "components": [{"type": "Tower", "bricks": ["b1", "b2", "b3"]}],
         "children": [{"name": "b1", "id": "b1"}, {"name": "b2", "id": "b2"}, {"name": "b3", "id": "b3"}]},
        {"name": "empty", "components": [{"type": "Tower"}]}]}})");
    SceneObject* root = w->Instantiate("towers");
    ASSERT_TRUE(root);
    Tower* full = root->Find("full")->Get<Tower>();
    Tower* empty = root->Find("empty")->Get<Tower>();
    EXPECT_EQ(full->life, 3);
    EXPECT_EQ(full->baseLife, 1);
    EXPECT_TRUE(full->bricks_base.empty()) << "not before the first frame";
    const std::vector<Ref<>> start = full->bricks;
    w.Frames(1);
    EXPECT_EQ(full->bricks_base, start);
    EXPECT_TRUE(empty->bricks_base.empty());

    // Later chops shorten the live list only.
    full->bricks.pop_back();
    w.Frames(1);
    EXPECT_EQ(full->bricks_base.size(), 3u);
}

}  // namespace
}  // namespace bs
