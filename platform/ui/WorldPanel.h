#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// A UI root placed in the world (a worker's brick panel). The renderer projects the object's
/// position + offset each frame and stores it with SetProjection; the panel's UiRect is then
/// centred on that point with its own size times `scale`, and its children lay out inside it.
class WorldPanel : public Component {
public:
    Vec3 offset{0};
    float scale = 1;

    /// World point the panel hangs on.
    Vec3 anchorPoint() const;
    /// Screen point (top-left origin, y down) and whether it is in front of the camera.
    void SetProjection(Vec2 screenPoint, bool visible) {
        screenPoint_ = screenPoint;
        visible_ = visible;
    }
    Vec2 screenPoint() const { return screenPoint_; }
    bool visible() const { return visible_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<WorldPanel>& t);

private:
    Vec2 screenPoint_{0};
    bool visible_ = false;
};

}  // namespace bs
