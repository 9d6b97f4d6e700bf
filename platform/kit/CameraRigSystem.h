#pragma once
#include <memory>
#include <vector>

#include "platform/engine/PassList.h"
#include "platform/engine/Subsystem.h"

namespace bs {

class CameraBrain;
class VirtualCamera;

/// Keeps the enabled rigs and brains and, in LateUpdate, moves every brain's camera to its live
/// rig (blending on a change).
class CameraRigSystem : public Subsystem {
public:
    using Subsystem::Subsystem;
    static std::unique_ptr<CameraRigSystem> Make(World& world, const WorldConfig& config);

    void LateUpdate(float dt) override;
    void SceneCleared() override;

    /// The rig that would be live now: highest priority, ties to the most recently raised.
    VirtualCamera* LiveRig() const;

    void AddRig(VirtualCamera& rig);
    void RemoveRig(VirtualCamera& rig);
    void AddBrain(CameraBrain& brain);
    void RemoveBrain(CameraBrain& brain);
    /// A fresh tie-break stamp (later = preferred).
    uint64_t NextStamp() { return ++stamp_; }

private:
    void Drive(CameraBrain& brain, VirtualCamera* live, float dt);

    PassList<VirtualCamera> rigs_;
    PassList<CameraBrain> brains_;
    uint64_t stamp_ = 0;
};

}  // namespace bs
