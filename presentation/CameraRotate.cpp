#include "presentation/CameraRotate.h"

#include <algorithm>
#include <cmath>

#include "match/GameNames.h"
#include "platform/engine/World.h"

namespace bs {
namespace {
// The unsigned angle between two directions, in degrees (0..180).
float AngleBetween(Vec3 a, Vec3 b) {
    const float d = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(std::clamp(d, -1.0f, 1.0f)));
}

// Yaw kept in [0, 360): an angle that grows without end loses its small steps to rounding,
// and the idle turn would stop after a few days of running.
float WrapDegrees(float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg >= 360.0f ? 0.0f : deg;
}

// Normalised linear interpolation along the shorter arc: q and -q are the same rotation, and
// blending towards the far one would swing the camera the long way round.
Quat Nlerp(Quat from, Quat to, float t) {
    if (glm::dot(from, to) < 0) to = -to;
    Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
           from.z + (to.z - from.z) * t);
    return glm::normalize(q);
}
}  // namespace

void CameraRotate::OnEnable() { Init(); }
void CameraRotate::OnFirstFrame() { Init(); }

float CameraRotate::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void CameraRotate::Init() {
    SceneObject& cam = gameObject();
    if (!targetObject) {
        SceneObject& target = world().CreateObject(std::string(names::kCamTarget));
        target.SetPosition(cam.position() + cam.forward() * averageDistance);
        targetObject = target;
    }
    currentDistance_ = averageDistance;
    desiredDistance_ = averageDistance;
    position_ = cam.position();
    rotation_ = currentRotation_ = desiredRotation_ = cam.rotation();
    xDeg_ = AngleBetween(Vec3(1, 0, 0), cam.right());
    yDeg_ = AngleBetween(Vec3(0, 1, 0), cam.up());
    position_ = targetObject->position() - (rotation_ * Vec3(0, 0, 1) * currentDistance_ + targetOffset);
}

void CameraRotate::BlendRotation(float factor) {
    desiredRotation_ = QuatFromEuler(Vec3(yDeg_, xDeg_, 0));
    currentRotation_ = gameObject().rotation();
    rotation_ = Nlerp(currentRotation_, desiredRotation_, std::clamp(factor, 0.0f, 1.0f));
    gameObject().SetRotation(rotation_);
}

void CameraRotate::OnLate() {
    const Input& in = world().input;
    const float axisX = in.GetAxis(names::kMouseX);
    const float axisY = in.GetAxis(names::kMouseY);
    const float scroll = in.GetAxis(names::kMouseScrollWheel);
    const float yMin = static_cast<float>(yMinLimit), yMax = static_cast<float>(yMaxLimit);

    if (in.GetMouseButton(2) && in.GetKey(Key::LeftAlt) && in.GetKey(Key::LeftControl)) {
        // Dragging up brings the camera closer, by the same fraction at every range.
        desiredDistance_ += std::abs(desiredDistance_) * (axisY * -kStep * static_cast<float>(zoomSpeed) * 0.125f);
    } else if (in.GetMouseButton(0)) {
        xDeg_ = WrapDegrees(xDeg_ + axisX * xSpeed * kStep);
        yDeg_ -= axisY * ySpeed * kStep;
        yDeg_ = ClampAngle(yDeg_, yMin, yMax);
        BlendRotation(zoomDampening * kStep);
        idleTimer_ = 0;
        idleSmooth_ = 0;
    } else {
        idleTimer_ += kStep;
        if (idleTimer_ > rotateOnOff && rotateOnOff > 0) {
            idleSmooth_ = std::clamp(idleSmooth_ + (idleSmooth_ + kStep) * 0.005f, 0.0f, 1.0f);
            xDeg_ = WrapDegrees(xDeg_ + idleSmooth_ * (xSpeed * 0.001f));
        }
        yDeg_ = ClampAngle(yDeg_, yMin, yMax);
        BlendRotation(zoomDampening * kStep * 2);
    }

    desiredDistance_ -= scroll * kStep * static_cast<float>(zoomSpeed) * std::abs(desiredDistance_);
    desiredDistance_ = std::clamp(desiredDistance_, minDistance, maxDistance);
    const float t = std::clamp(zoomDampening * kStep, 0.0f, 1.0f);
    currentDistance_ += (desiredDistance_ - currentDistance_) * t;
    // A target destroyed after Init leaves the camera where it is.
    if (!targetObject) return;
    position_ = targetObject->position() - (rotation_ * Vec3(0, 0, 1) * currentDistance_ + targetOffset);
    gameObject().SetPosition(position_);
}

void CameraRotate::Describe(TypeBuilder<CameraRotate>& t) {
    using C = CameraRotate;
    t.Field("targetObject", &C::targetObject)
        .Field("targetOffset", &C::targetOffset)
        .Field("averageDistance", &C::averageDistance)
        .Field("maxDistance", &C::maxDistance)
        .Field("minDistance", &C::minDistance)
        .Field("xSpeed", &C::xSpeed)
        .Field("ySpeed", &C::ySpeed)
        .Field("yMinLimit", &C::yMinLimit)
        .Field("yMaxLimit", &C::yMaxLimit)
        .Field("zoomSpeed", &C::zoomSpeed)
        .Field("panSpeed", &C::panSpeed)
        .Field("zoomDampening", &C::zoomDampening)
        .Field("rotateOnOff", &C::rotateOnOff)
        .Entry("Init", &C::Init);
}

BS_REGISTER_COMPONENT(CameraRotate)

}  // namespace bs
