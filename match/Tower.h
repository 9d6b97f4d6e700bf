#pragma once
#include <vector>

#include "platform/engine/Component.h"

namespace bs {

/// A brick tower that workers chop: its ID, its chops left and the bricks still standing.
class Tower : public Component {
public:
    /// Identifies the tower in the workers' lists; a stand point carries the ID of its tower.
    int ID = 0;
    /// Chops left; set back to 3 when the tower regrows.
    int life = 3;
    int baseLife = 1;
    /// The bricks still standing; each chop step hides the last one and removes it.
    std::vector<Ref<>> bricks;
    /// The starting bricks, copied at the first frame.
    std::vector<Ref<>> bricks_base;

    void OnFirstFrame() override;

    static void Describe(TypeBuilder<Tower>& t) {
        t.Field("ID", &Tower::ID)
            .Field("life", &Tower::life)
            .Field("baseLife", &Tower::baseLife)
            .Field("bricks", &Tower::bricks)
            .Field("bricks_base", &Tower::bricks_base);
    }
};

}  // namespace bs
