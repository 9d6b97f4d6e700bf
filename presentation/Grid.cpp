/*
 * Enlarges the tile size by the gap, works out where cell (0, 0) goes, then copies the template
 * cell by cell. The order matters, because the start position is measured in enlarged tiles and
 * each cell is placed from it.
 */
#include "presentation/Grid.h"

#include <charconv>

#include "match/GameNames.h"
#include "platform/engine/World.h"

namespace bs {
namespace {
void AppendInt(std::string& out, int v) {
    // Holds the longest int, "-2147483648" (11 characters). to_chars writes no terminating null,
    // so the append goes by the end pointer.
    char buf[12];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
}
}  // namespace

void Grid::OnFirstFrame() { Create(); }

void Grid::Create() {
    AddGap();
    CalcStartPos();
    CreateGrid();
}

void Grid::AddGap() {
    hexWidth_ += hexWidth_ * gap;
    hexHeight_ += hexHeight_ * gap;
}

void Grid::CalcStartPos() {
    const int hw = gridWidth / 2;
    const int hh = gridHeight / 2;
    // An odd middle row is itself shifted right by half a tile, so the start moves left by as
    // much: with 11 by 11 cells and no gap, x starts at -9.526 and cell (5, 5) lands on 0.
    const float shift = hh % 2 != 0 ? hexWidth_ * 0.5f : 0.0f;
    startPos_ = Vec3(-shift - hexWidth_ * static_cast<float>(hw), 0, hexHeight_ * 0.75f * static_cast<float>(hh));
}

void Grid::CreateGrid() {
    if (gridHeight <= 0) return;
    for (int y = 0; y < gridHeight; ++y) {
        for (int x = 0; x < gridWidth; ++x) {
            SceneObject* hex = world().Instantiate(hexPrefab);
            // A tile that cannot be copied ends the build, as a missing template would.
            if (!hex) return;
            hex->SetPosition(CalcWorldPos(Vec2(x, y)));
            hex->SetParent(&gameObject(), true);
            name_ = names::kHexagon;
            AppendInt(name_, x);
            name_ += '|';
            AppendInt(name_, y);
            hex->name = name_;
        }
    }
}

Vec3 Grid::CalcWorldPos(Vec2 gridPos) const {
    const int row = static_cast<int>(gridPos.y);
    const float rowShift = row % 2 != 0 ? hexWidth_ * 0.5f : 0.0f;
    const float x = rowShift + (startPos_.x + hexWidth_ * gridPos.x);
    // Pointed rows interlock, so they lie three quarters of a tile height apart: 1.5 for height 2.
    const float z = startPos_.z + hexHeight_ * gridPos.y * -0.75f;
    return Vec3(x, 0, z);
}

void Grid::Describe(TypeBuilder<Grid>& t) {
    t.Field("hexPrefab", &Grid::hexPrefab)
        .Field("gridWidth", &Grid::gridWidth)
        .Field("gridHeight", &Grid::gridHeight)
        .Field("gap", &Grid::gap)
        .Entry("Create", &Grid::Create);
}

BS_REGISTER_COMPONENT(Grid)

}  // namespace bs
