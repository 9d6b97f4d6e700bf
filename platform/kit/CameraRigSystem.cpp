/*
 * Each late update moves the registered rigs first, then picks one live rig and writes its pose,
 * or a blend towards it, onto the object of each registered brain. That order matters, since Drive
 * reads the pose Evaluate has just left in the rig. Blend progress is kept in the brain, so
 * several brains can blend towards the same rig independently.
 */
#include "platform/kit/CameraRigSystem.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/kit/CameraBrain.h"
#include "platform/kit/VirtualCamera.h"

namespace bs {
namespace {
float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

std::unique_ptr<CameraRigSystem> CameraRigSystem::Make(World& world, const WorldConfig&) {
    return std::make_unique<CameraRigSystem>(world);
}

void CameraRigSystem::AddRig(VirtualCamera& rig) {
    rig.stamp_ = NextStamp();
    rigs_.Add(&rig);
}
void CameraRigSystem::RemoveRig(VirtualCamera& rig) { rigs_.Remove(&rig); }

void CameraRigSystem::AddBrain(CameraBrain& brain) { brains_.Add(&brain); }
void CameraRigSystem::RemoveBrain(CameraBrain& brain) { brains_.Remove(&brain); }

void CameraRigSystem::SceneCleared() {
    rigs_.Clear();
    brains_.Clear();
}

VirtualCamera* CameraRigSystem::LiveRig() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* r : rigs_) {
        // Stamps come from one rising counter, so a tie has one winner: priorities 10, 10 and 5
        // with stamps 3, 7 and 9 give the rig stamped 7.
        if (!best || r->priority > best->priority || (r->priority == best->priority && r->stamp_ > best->stamp_))
            best = r;
    }
    return best;
}

void CameraRigSystem::LateUpdate(float dt) {
    // Without a brain the rigs are not evaluated either, so their damped poses stand still
    // meanwhile.
    if (brains_.empty()) return;
    // Every rig tracks its targets every frame, live or not, so that a blend heads for where the
    // incoming rig really is.
    rigs_.ForEach([dt](VirtualCamera* r) { r->Evaluate(dt, false); });
    VirtualCamera* live = LiveRig();
    brains_.ForEach([&](CameraBrain* b) { Drive(*b, live, dt); });
}

void CameraRigSystem::Drive(CameraBrain& brain, VirtualCamera* live, float dt) {
    SceneObject& cam = brain.gameObject();
    if (!live) {
        brain.live_ = nullptr;
        brain.blending_ = false;
        return;
    }
    if (brain.live_.Get() != live) {
        // The first rig a brain sees is a cut; later changes blend from wherever the camera is
        // now (possibly mid-way through another blend).
        brain.live_ = live;
        // A blendTime of zero or less cuts, which also keeps zero out of the division below when a
        // blend starts.
        brain.blending_ = brain.hadRig_ && brain.blendTime > 0;
        brain.hadRig_ = true;
        brain.blendElapsed_ = 0;
        brain.blendFromPosition_ = cam.position();
        brain.blendFromRotation_ = cam.rotation();
    }
    Vec3 position = live->statePosition();
    Quat rotation = live->stateRotation();
    if (brain.blending_) {
        brain.blendElapsed_ += dt;
        float t = std::min(brain.blendElapsed_ / brain.blendTime, 1.0f);
        // With blendTime 2 and 0.5 s elapsed, t is 0.25 and s about 0.156, a gentle start; at t =
        // 1 the camera lands exactly on the rig.
        float s = EaseInOut(t);
        position = glm::mix(brain.blendFromPosition_, position, s);
        rotation = glm::slerp(brain.blendFromRotation_, rotation, s);
        if (t >= 1.0f) brain.blending_ = false;
    }
    cam.SetPosition(position);
    cam.SetRotation(rotation);
}

BS_REGISTER_SUBSYSTEM(CameraRigSystem, CameraRigs)

}  // namespace bs
