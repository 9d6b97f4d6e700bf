#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/engine/PassList.h"
#include "platform/engine/Subsystem.h"

namespace bs {

class Animator;

/// Evaluates every enabled Animator on an active object once per frame (after timed sequences,
/// before OnLate) and caches the controllers by name. Controllers are parsed once per process
/// and shared, read-only, by every world.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(World& world) : Subsystem(world) {}
    static std::unique_ptr<AnimationSystem> Make(World& world, const WorldConfig& config);

    /// The controller of this name (loaded once; later calls share it). nullptr, with the
    /// problems logged, when it cannot be read.
    std::shared_ptr<const AnimatorController> Load(const std::string& name);

    void AnimationUpdate(float dt) override;

    /// True the first time this world reports a problem (`kind`, `what`) of controller `c`, so
    /// that each missing parameter or track target is logged once per world.
    bool FirstReport(const AnimatorController& c, char kind, uint64_t what) {
        return reported_.emplace(&c, kind, what).second;
    }

    void Add(Animator* a);
    void Remove(Animator* a);
    const PassList<Animator>& animators() const { return animators_; }

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
    PassList<Animator> animators_;
    std::set<std::tuple<const AnimatorController*, char, uint64_t>> reported_;
};

}  // namespace bs
