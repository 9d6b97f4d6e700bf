/*
 * A punch runs from Play through OnFrame to Stop, which is also how it ends when its time is up or
 * the component is disabled. The object being scaled is remembered apart from scaleTarget, so
 * changing that field midway still restores the right one. Each frame's scale is worked out from
 * the saved original, so rounding does not build up.
 */
#include "platform/kit/FeedbackPlayer.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Time.h"

namespace bs {

void FeedbackPlayer::SetScaleTarget(SceneObject* target) {
    if (playing_ && playingOn_.Get() != target) Stop();
    scaleTarget = target;
}

void FeedbackPlayer::Play() {
    SceneObject* target = scaleTarget.Get();
    if (!target) return;
    // A restart keeps the scale from before the first punch, not the swollen one of now.
    if (!playing_ || playingOn_.Get() != target) {
        if (playing_) Stop();
        original_ = target->localScale();
        playingOn_ = target;
    }
    playing_ = true;
    elapsed_ = 0;
    // Stopping after the state is set puts back the scale of a punch already running, and OnFrame
    // never divides by this zero.
    if (duration <= 0) Stop();
}

void FeedbackPlayer::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (SceneObject* target = playingOn_.Get()) target->SetLocalScale(original_);
    playingOn_ = nullptr;
}

void FeedbackPlayer::OnFrame() {
    if (!playing_) return;
    if (!playingOn_) {
        playing_ = false;
        return;
    }
    elapsed_ += time().deltaTime;
    if (elapsed_ >= duration) {
        Stop();
        return;
    }
    // Up and back down in one half sine.
    float s = std::sin(std::numbers::pi_v<float> * elapsed_ / duration);
    // With punch 0.2 and duration 0.3, the factor is about 1.14 at 0.075 s and peaks at 1.2 at
    // 0.15 s.
    playingOn_->SetLocalScale(original_ * (Vec3(1) + punch * s));
}

void FeedbackPlayer::OnDisable() { Stop(); }

void FeedbackPlayer::Describe(TypeBuilder<FeedbackPlayer>& t) {
    t.Field("scaleTarget", &FeedbackPlayer::scaleTarget)
        .Field("punch", &FeedbackPlayer::punch)
        .Field("duration", &FeedbackPlayer::duration);
    t.Entry("Play", &FeedbackPlayer::Play).Entry("Stop", &FeedbackPlayer::Stop);
}

BS_REGISTER_COMPONENT(FeedbackPlayer)

}  // namespace bs
