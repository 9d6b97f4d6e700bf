/*
 * Keeps a short, timed history of a moving point in a fixed ring buffer. Init restarts it with one
 * sample, then each OnLate drops expired samples and, while active, pushes a new one.
 */
#include "platform/kit/BladeTrail.h"

#include "platform/engine/Time.h"

namespace bs {

SceneObject& BladeTrail::TipObject() const {
    SceneObject* t = tip.Get();
    return t ? *t : gameObject();
}

void BladeTrail::Init() {
    head_ = 0;
    count_ = 0;
    Push(TipObject().position(), time().time);
}

void BladeTrail::Activate() { active_ = true; }
void BladeTrail::Deactivate() { active_ = false; }

float BladeTrail::AgeOf(int index) const {
    // No wrap is needed: head_ and index are each at most 63, so the sum stays inside the 128
    // slots. The index must be below count_; it is not checked.
    return static_cast<float>(time().time - times_[static_cast<size_t>(head_ + index)]);
}

void BladeTrail::Push(Vec3 p, double at) {
    // When full, the oldest sample gives way, even if it is younger than `lifetime`.
    if (count_ == kCapacity) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
    // With head_ 60 and count_ 9 the slot is 5, and the copy at 69 continues the run from 60.
    int slot = (head_ + count_) % kCapacity;
    positions_[static_cast<size_t>(slot)] = positions_[static_cast<size_t>(slot + kCapacity)] = p;
    times_[static_cast<size_t>(slot)] = times_[static_cast<size_t>(slot + kCapacity)] = at;
    ++count_;
}

void BladeTrail::Expire(double now) {
    // Samples are pushed in time order, so the first one young enough ends the search.
    while (count_ > 0 && now - times_[static_cast<size_t>(head_)] > lifetime) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
}

void BladeTrail::OnLate() {
    const double now = time().time;
    // Runs while inactive too, so the trail fades out after Deactivate.
    Expire(now);
    if (active_) Push(TipObject().position(), now);
}

void BladeTrail::Describe(TypeBuilder<BladeTrail>& t) {
    t.Field("tip", &BladeTrail::tip)
        .Field("lifetime", &BladeTrail::lifetime)
        .Field("color", &BladeTrail::color)
        .Field("width", &BladeTrail::width);
    t.Entry("Init", &BladeTrail::Init).Entry("Activate", &BladeTrail::Activate).Entry("Deactivate", &BladeTrail::Deactivate);
}

BS_REGISTER_COMPONENT(BladeTrail)

}  // namespace bs
