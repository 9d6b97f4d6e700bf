#pragma once
#include <array>
#include <span>

#include "platform/engine/Component.h"

namespace bs {

/// A ribbon behind a moving tip (an axe blade). While active it samples the tip's world position
/// once per frame (after animation) and keeps the samples younger than `lifetime`; after
/// Deactivate the remaining samples age out. The renderer draws points() as a strip.
class BladeTrail : public Component {
public:
    static constexpr int kCapacity = 64;

    /// The tracked point; none: this object.
    Ref<SceneObject> tip;
    float lifetime = 0.25f;
    Color color{1, 1, 1, 0.6f};
    float width = 0.15f;

    /// Clears the trail and records the tip where it is now.
    void Init();
    void Activate();
    void Deactivate();
    bool active() const { return active_; }

    /// Recent tip positions in world space, oldest first, newest last.
    std::span<const Vec3> points() const { return {positions_.data() + head_, static_cast<size_t>(count_)}; }
    /// Age in seconds of each point, matching points().
    float AgeOf(int index) const;

    void OnLate() override;

    static void Describe(TypeBuilder<BladeTrail>& t);

private:
    void Push(Vec3 p, double at);
    void Expire(double now);
    SceneObject& TipObject() const;

    // Each sample is written twice (slot and slot + capacity) so that the live window is always
    // one contiguous run starting at head_.
    std::array<Vec3, 2 * kCapacity> positions_{};
    std::array<double, 2 * kCapacity> times_{};
    int head_ = 0;
    int count_ = 0;
    bool active_ = false;
};

}  // namespace bs
