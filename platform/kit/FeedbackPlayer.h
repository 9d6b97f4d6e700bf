#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// A scale punch: Play swells the target's local scale by `punch` (relative: 0.2 = +20%) and
/// brings it back over `duration` seconds, ending exactly at the scale it had when the punch
/// started. Playing again while a punch runs restarts from that same original scale, so repeated
/// hits never make the target drift.
class FeedbackPlayer : public Component {
public:
    Ref<SceneObject> scaleTarget;
    Vec3 punch{0.2f};
    float duration = 0.3f;

    /// Aims the scale feedback at another object. A punch still running on the old target is
    /// ended there (its scale put back) first.
    void SetScaleTarget(SceneObject* target);
    void Play();
    /// Ends the punch now, putting the original scale back.
    void Stop();
    bool isPlaying() const { return playing_; }

    void OnFrame() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<FeedbackPlayer>& t);

private:
    bool playing_ = false;
    float elapsed_ = 0;
    Ref<SceneObject> playingOn_;
    Vec3 original_{1};
};

}  // namespace bs
