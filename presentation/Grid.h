#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace bs {

/// Builds a flat field of pointy-top hexagon tiles by copying `hexPrefab` once per cell: rows
/// along world x, running towards -z, every odd row shifted by half a tile, the whole field
/// centred on the world origin whatever the Grid object's own placement. Tiles are children of
/// the Grid's object, named "Hexagon{x}|{y}". Built at the first frame; Create() builds it again.
class Grid : public Component {
public:
    /// The tile copied for each cell (scene data).
    TemplateRef hexPrefab;
    /// Cells per row.
    int gridWidth = 11;
    /// Number of rows.
    int gridHeight = 11;
    /// Spacing as a fraction of the tile size.
    float gap = 0;

    void OnFirstFrame() override;
    /// Builds the whole field again: the gap is added once more to the sizes already enlarged,
    /// and a second set of tiles is made beside the first, which stays.
    void Create();

    float hexWidth() const { return hexWidth_; }
    float hexHeight() const { return hexHeight_; }
    Vec3 startPos() const { return startPos_; }

    static void Describe(TypeBuilder<Grid>& t);

private:
    void AddGap();
    void CalcStartPos();
    void CreateGrid();
    Vec3 CalcWorldPos(Vec2 gridPos) const;

    // A pointy-top hexagon of circumradius 1: sqrt(3) wide, 2 from point to point.
    float hexWidth_ = 1.732f;
    float hexHeight_ = 2;
    Vec3 startPos_{0};
    std::string name_;  // reused for each tile's name
};

}  // namespace bs
