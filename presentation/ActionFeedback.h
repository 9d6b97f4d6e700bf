#pragma once
// Something to see for what just happened: a puff where a soldier appears, sparks where a blow
// or a rocket lands (on a soldier or a core), a small shake of the view when the player's core
// is hit, and "+N" over the player's worker as stacks land on its back.
//
// It follows the sounds the game raises at a place (Audio's cues) and the player's worker, and
// only makes its own short-lived objects; it draws no random number and changes nothing the
// round reads. A world that draws nothing (headless) gets none of it, so simulated rounds pay
// nothing for it.
#include "platform/engine/Component.h"

namespace bs {

class Camera;
class MyGameManager;

class ActionFeedback : public Component {
public:
    TemplateRef puff;
    TemplateRef sparks;
    /// A FloatingText template whose label reads "+N".
    TemplateRef stackPop;
    /// Height over the ground at which sparks fly (about a soldier's middle).
    float sparkHeight = 1;
    /// The view's shake at a hit on the player's core: how long, and how far at its start.
    float shakeSeconds = 0.3f;
    float shakeMetres = 0.25f;
    /// A core hit within this many metres of the player's core shakes the view.
    float coreRadius = 4;
    /// Whether it shows in a world that draws nothing (tests look at it there).
    bool whenUnseen = false;

    void OnFirstFrame() override;
    void OnLate() override;

    /// Effects made in this scene so far, by kind (tests).
    int puffs() const { return puffs_; }
    int sparkBursts() const { return sparkBursts_; }
    int pops() const { return pops_; }
    int shakes() const { return shakes_; }

    static void Describe(TypeBuilder<ActionFeedback>& t);

private:
    void Make(const TemplateRef& effect, Vec3 where);
    void Shake();

    Ref<MyGameManager> manager_;
    bool shows_ = false;
    uint64_t cuesRead_ = 0;
    int stacksSeen_ = 0;
    Ref<Camera> shaken_;
    double shakeFrom_ = -1;
    int puffs_ = 0, sparkBursts_ = 0, pops_ = 0, shakes_ = 0;
};

}  // namespace bs
