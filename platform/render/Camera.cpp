/*
 * Chooses the scene's camera and computes its view, projection and screen positions. Enabled
 * cameras add themselves to the world's RenderLists, and Current searches that list. The
 * projection widens its vertical angle on narrow screens, and WorldToScreen uses the same
 * projection with the unshaken view.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/World.h"
#include "platform/render/RenderLists.h"

namespace bs {

Camera* Camera::Current(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.System<RenderLists>()->cameras)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

Mat4 Camera::View() const {
    const SceneObject& o = gameObject();
    Mat4 cameraToWorld = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
    // The object looks along +z; GL's view space looks along -z.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

float Camera::VerticalFov(float aspect) const {
    if (fitAspect <= 0 || aspect <= 0 || aspect >= fitAspect) return fieldOfView;
    // The same half-width at unit distance as on a screen of fitAspect.
    const float halfWidth = std::tan(glm::radians(fieldOfView) * 0.5f) * fitAspect;
    // With fieldOfView 60, fitAspect 1 and aspect 0.5, halfWidth is about 0.577 and the result
    // about 98 degrees.
    return glm::degrees(2.0f * std::atan(halfWidth / aspect));
}

Mat4 Camera::Projection(float aspect) const {
    aspect = aspect > 0 ? aspect : 1.0f;
    return glm::perspective(glm::radians(VerticalFov(aspect)), aspect, nearClip, farClip);
}

// Shifting the world by -shake before the view equals moving the camera by +shake.
Mat4 Camera::DrawnView() const { return View() * glm::translate(Mat4(1), -shake); }

bool Camera::WorldToScreen(Vec3 world, Vec2 screenSize, Vec2& out) const {
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    Vec4 clip = Projection(aspect) * View() * Vec4(world, 1);
    // Here w is the depth in front of the camera; at or below zero the division would fail or
    // mirror the point. out is left untouched.
    if (clip.w <= 1e-6f) return false;
    Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Maps -1..1 to pixels with y flipped: (-1, 1) becomes (0, 0), the top left.
    out = Vec2((ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y);
    return true;
}

void Camera::OnEnable() {
    if (listed_) return;
    world().System<RenderLists>()->cameras.push_back(this);
    listed_ = true;
}

void Camera::OnDisable() { Unlist(); }
void Camera::OnDestroy() { Unlist(); }

void Camera::Unlist() {
    if (!listed_) return;
    auto& list = world().System<RenderLists>()->cameras;
    // std::remove keeps the remaining cameras in order, which Current's tie rule relies on. The
    // listed_ flag makes a second call, from OnDestroy after OnDisable, harmless.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("depth", &Camera::depth)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("fitAspect", &Camera::fitAspect)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("background", &Camera::background);
}

BS_REGISTER_COMPONENT(Camera)

}  // namespace bs
