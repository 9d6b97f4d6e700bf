#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// A view into the scene. The view on screen comes from the enabled camera of highest depth
/// whose object is active (see Current). Like the object's own axes, the camera looks along its
/// forward (+z) with up (+y) up and right (+x) on the right of the screen.
class Camera : public Component {
public:
    float depth = 0;
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    /// The narrowest shape (width over height) that still sees the whole width of the view:
    /// on a narrower screen (a tall phone) the vertical view opens up so that the sides stay in
    /// view. 0: the vertical view is fieldOfView on every screen.
    float fitAspect = 0;
    float nearClip = 0.3f;
    float farClip = 1000;
    Color background{0.53f, 0.74f, 0.86f, 1};
    /// A world-space offset of the drawn view alone (a shake): the scene is drawn from the
    /// camera's place plus this, while everything that reads the camera (View, WorldToScreen,
    /// the placement of world panels, the stick's directions) keeps its true place.
    Vec3 shake{0};

    /// The camera that draws the scene, or nullptr if none is enabled on an active object.
    /// Ties in depth go to the camera enabled first.
    static Camera* Current(const World& world);

    /// World to view space (OpenGL style: the camera looks down -z of view space).
    Mat4 View() const;
    /// View() as drawn: moved by `shake`.
    Mat4 DrawnView() const;
    Mat4 Projection(float aspect) const;
    /// The vertical field of view on a screen of that shape, degrees (see fitAspect).
    float VerticalFov(float aspect) const;
    /// Projects a world point to screen pixels (top-left origin, y down). False when the point
    /// is behind the camera.
    bool WorldToScreen(Vec3 world, Vec2 screenSize, Vec2& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<Camera>& t);

private:
    void Unlist();
    bool listed_ = false;
};

}  // namespace bs
