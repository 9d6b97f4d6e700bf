// Every shipped template and scene made twice: first in a process that has nothing cached (the
// world reads the file into its plan) and then in another world that is handed that plan (a
// copy). Both are made the one way every build is, so they must agree object by object and field
// by field, references landing on each world's own objects.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/SharedFileCache.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

const std::filesystem::path kShippedAssets = std::filesystem::path(BS_SOURCE_DIR) / "assets";

// Makes `name` in `w`: a scene by name, or a template (whose problems are kept in `problems`).
bool Make(World& w, bool scene, const std::string& name, std::vector<std::string>& problems) {
    if (scene) return w.LoadSceneNow(name);
    std::vector<AssetProblem> found;
    SceneObject* root = w.assets.Instantiate(name, {}, found);
    for (const AssetProblem& p : found) problems.push_back(p.ToString());
    return root != nullptr;
}

// Compares every object of two worlds, paired in making order; the number of fields compared.
int ExpectSameWorlds(const World& a, const World& b) {
    const auto& as = a.objects();
    const auto& bs = b.objects();
    EXPECT_EQ(as.size(), bs.size());
    if (as.size() != bs.size()) return 0;
    std::unordered_map<const SceneObject*, const SceneObject*> pairs;
    for (size_t i = 0; i < as.size(); ++i) pairs[as[i]] = bs[i];
    const ObjectMatch match = [&](const SceneObject* o) -> const SceneObject* {
        auto it = pairs.find(o);
        return it == pairs.end() ? nullptr : it->second;
    };
    int fields = 0;
    for (size_t i = 0; i < as.size(); ++i) {
        const SceneObject& x = *as[i];
        const SceneObject& y = *bs[i];
        SCOPED_TRACE("object " + std::to_string(i) + " \"" + x.name + "\"");
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.tag(), y.tag());
        EXPECT_EQ(x.activeSelf(), y.activeSelf());
        EXPECT_EQ(match(x.parent()), y.parent());
        EXPECT_TRUE(BitsEqual(x.localPosition(), y.localPosition()));
        EXPECT_TRUE(BitsEqual(x.localRotation(), y.localRotation()));
        EXPECT_TRUE(BitsEqual(x.localScale(), y.localScale()));
        EXPECT_EQ(x.components().size(), y.components().size());
        if (x.components().size() != y.components().size()) continue;
        for (size_t c = 0; c < x.components().size(); ++c) {
            const Component& cx = *x.components()[c];
            const Component& cy = *y.components()[c];
            EXPECT_EQ(&cx.type(), &cy.type());
            if (&cx.type() != &cy.type()) continue;
            EXPECT_EQ(cx.enabled(), cy.enabled()) << cx.type().name;
            for (const FieldInfo& f : cx.type().fields) {
                EXPECT_TRUE(f.same(cx, cy, match)) << cx.type().name << "." << f.name;
                ++fields;
            }
        }
    }
    return fields;
}

TEST(ShippedAssets, EveryTemplateAndSceneComesOutTheSameFreshAndAsACopy) {
    LogCapture quiet;  // a template alone in a world misses the scene its creation steps look for
    test::TestWorld lister;
    int files = 0;
    for (const auto& file : lister->assets.AllFiles()) {
        const std::string folder = file.parent_path().filename().string();
        const bool scene = folder == "scenes";
        if (!scene && folder != "templates" && folder != "levels") continue;
        const std::string name = file.stem().string();
        SCOPED_TRACE(folder + "/" + name);
        ClearSharedFileCaches();
        test::TestWorld fresh;
        std::vector<std::string> freshProblems, copyProblems;
        const bool made = Make(*fresh, scene, name, freshProblems);
        EXPECT_GE(fresh->assets.plansRead(), 1);
        test::TestWorld copy;
        if (!made) {
            // A template that leaves fields its components need to the files placing it is not
            // made alone (it is compared inside them); its problems come back the same.
            EXPECT_FALSE(scene);
            EXPECT_FALSE(Assets::FilesPlacing(file, kShippedAssets).empty()) << testing::PrintToString(freshProblems);
            EXPECT_FALSE(Make(*copy, scene, name, copyProblems));
            EXPECT_EQ(freshProblems, copyProblems);
            EXPECT_TRUE(fresh->objects().empty() && copy->objects().empty());
            continue;
        }
        ASSERT_TRUE(freshProblems.empty()) << testing::PrintToString(freshProblems);
        ASSERT_TRUE(Make(*copy, scene, name, copyProblems)) << testing::PrintToString(copyProblems);
        EXPECT_EQ(copy->assets.plansRead(), 0) << "the copy was made from the plan the first build read";
        EXPECT_GT(ExpectSameWorlds(*fresh, *copy), 0);
        ++files;
    }
    EXPECT_GE(files, 20);
}

}  // namespace
}  // namespace bs
