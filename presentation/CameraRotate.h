#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Orbits its camera around a target point: the primary button drags the orbit, the wheel zooms
/// along the line of sight (so does a middle-button drag with left Alt and left Control held),
/// and after a short time without a drag the camera turns slowly around the target on its own.
/// Every rate is per late step with a fixed step of 0.02: the component never reads the frame
/// time, so it turns and zooms faster at higher frame rates.
class CameraRotate : public Component {
public:
    /// The fixed step that stands in for a frame time in every rate.
    static constexpr float kStep = 0.02f;

    /// The point orbited; a "Cam Target" is made in front of the camera when none is set.
    Ref<> targetObject;
    /// Added to the orbit offset before it is taken from the target position.
    Vec3 targetOffset{0};
    /// Starting distance, and how far in front of the camera a made target is put.
    float averageDistance = 5;
    float maxDistance = 20;
    float minDistance = 0.6f;
    float xSpeed = 200;
    float ySpeed = 200;
    /// Pitch limits, degrees.
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomSpeed = 40;
    /// Settable but read by nothing: the camera has no pan.
    float panSpeed = 0.3f;
    /// Smoothing factor for distance and rotation.
    float zoomDampening = 5;
    /// Idle delay before the automatic turn, in sums of 0.02 steps; 0 or less switches it off.
    float rotateOnOff = 1;

    void OnEnable() override;
    void OnFirstFrame() override;
    void OnLate() override;

    /// Takes target, distances, angles and rotations from the camera's present placement. Does
    /// not move the camera; the next late step does.
    void Init();

    /// Wraps once into (-360, 360] and clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    float xDeg() const { return xDeg_; }
    float yDeg() const { return yDeg_; }
    float currentDistance() const { return currentDistance_; }
    float desiredDistance() const { return desiredDistance_; }
    float idleTimer() const { return idleTimer_; }
    float idleSmooth() const { return idleSmooth_; }

    static void Describe(TypeBuilder<CameraRotate>& t);

private:
    // Eases the camera towards the rotation of the present angles by `factor` (clamped to 0..1).
    void BlendRotation(float factor);

    float xDeg_ = 0;
    float yDeg_ = 0;
    float currentDistance_ = 0;
    float desiredDistance_ = 0;
    Quat currentRotation_{1, 0, 0, 0};
    Quat desiredRotation_{1, 0, 0, 0};
    Quat rotation_{1, 0, 0, 0};
    Vec3 position_{0};
    float idleTimer_ = 0;
    float idleSmooth_ = 0;
};

}  // namespace bs
