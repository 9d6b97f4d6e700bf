// The hex grid builder: tile count, names and row order, placement centred on the origin
// whatever the grid object's own placement, the odd-row shift, the gap, and a second Create().
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/World.h"
#include "presentation/Grid.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

constexpr float kTileEps = 1e-3f;

struct GridFixture {
    GridFixture() {
        w.assets.Write("templates/hex.json", R"({"root": {"name": "hex"}})");
        holder = &w->CreateObject("grid");
        // The field does not follow its holder: the tiles are placed in world space.
        holder->SetPosition(Vec3(4, 2, -3));
        holder->SetRotation(QuatFromEuler(Vec3(0, 30, 0)));
        grid = &holder->Add<Grid>();
        grid->hexPrefab.name = "hex";
    }
    SceneObject* Tile(const std::string& name) const { return holder->Find(name); }

    test::TestWorld w{true};
    SceneObject* holder = nullptr;
    Grid* grid = nullptr;
};

void ExpectAt(const SceneObject* tile, Vec3 p) {
    ASSERT_NE(tile, nullptr);
    test::ExpectNear(tile->position(), p, kTileEps);
}

TEST(Grid, DefaultFieldIs121NamedTilesRowByRowCentredOnTheOrigin) {
    GridFixture f;
    f.w.Frames(1);
    ASSERT_EQ(f.holder->childCount(), 121);
    // Row by row, columns inside each row.
    EXPECT_EQ(f.holder->child(0)->name, "Hexagon0|0");
    EXPECT_EQ(f.holder->child(10)->name, "Hexagon10|0");
    EXPECT_EQ(f.holder->child(11)->name, "Hexagon0|1");
    EXPECT_EQ(f.holder->child(120)->name, "Hexagon10|10");

    const struct {
        const char* name;
        Vec3 at;
    } cases[] = {
        {"Hexagon0|0", {-9.526f, 0, 7.5f}},
        {"Hexagon10|0", {7.794f, 0, 7.5f}},
        // Odd rows shift by half a tile, and rows are 0.75 of a tile apart.
        {"Hexagon0|1", {-8.66f, 0, 6}},
        {"Hexagon3|7", {-8.66f + 3 * 1.732f, 0, 7.5f - 7 * 1.5f}},
        {"Hexagon10|10", {7.794f, 0, -7.5f}},
        {"Hexagon5|5", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAt(f.Tile(c.name), c.at);
    }
}

TEST(Grid, GapWidensTheSpacingAndEachCreateAddsItAgainBesideTheFirstField) {
    GridFixture f;
    f.grid->gap = 0.1f;
    f.w.Frames(1);
    EXPECT_NEAR(f.grid->hexWidth(), 1.9052f, kTileEps);
    const float along = f.Tile("Hexagon1|0")->position().x - f.Tile("Hexagon0|0")->position().x;
    const float between = f.Tile("Hexagon0|0")->position().z - f.Tile("Hexagon0|2")->position().z;
    EXPECT_NEAR(along, 1.9052f, kTileEps);
    EXPECT_NEAR(between / 2, 1.65f, kTileEps);

    f.grid->Create();
    EXPECT_NEAR(f.grid->hexWidth(), 2.09572f, kTileEps);
    EXPECT_NEAR(f.grid->hexHeight(), 2.42f, kTileEps);
    // The first field stays; the second is made beside it under the same names.
    ASSERT_EQ(f.holder->childCount(), 242);
    EXPECT_EQ(f.holder->child(121)->name, "Hexagon0|0");
    EXPECT_NEAR(f.holder->child(122)->position().x - f.holder->child(121)->position().x, 2.09572f, kTileEps);
    // Still centred on the origin.
    ExpectAt(f.holder->child(121 + 5 * 11 + 5), Vec3(0));
}

TEST(Grid, NoRowsOrNoColumnsMakeNoTiles) {
    for (auto [width, height] : {std::pair{0, 11}, std::pair{-3, 5}, std::pair{11, 0}, std::pair{11, -1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        GridFixture f;
        f.grid->gridWidth = width;
        f.grid->gridHeight = height;
        f.w.Frames(1);
        EXPECT_EQ(f.holder->childCount(), 0);
    }
}

}  // namespace
}  // namespace bs
