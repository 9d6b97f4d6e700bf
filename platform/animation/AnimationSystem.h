#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/engine/PassList.h"
#include "platform/engine/Subsystem.h"

namespace bs {

class Animator;

/// Evaluates every enabled Animator on an active object once per frame (after timed sequences,
/// before OnLate) and caches the controllers by name.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(World& world) : Subsystem(world) {}
    static std::unique_ptr<AnimationSystem> Make(World& world, const WorldConfig& config);

    /// The controller of this name (loaded once; later calls share it). nullptr, with the
    /// problems logged, when it cannot be read.
    std::shared_ptr<const AnimatorController> Load(const std::string& name);

    void AnimationUpdate(float dt) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    const PassList<Animator>& animators() const { return animators_; }

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
    PassList<Animator> animators_;
};

}  // namespace bs
