#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/engine/Component.h"

namespace bs {

class Graphic;
class UiRect;

/// Plays an animation controller on its object: parameters drive the state machine of each
/// layer, states play their clip tracks and raise their events as entry-point calls on the
/// enabled components of this object. Evaluated by the AnimationSystem after timed sequences.
///
/// Each frame, for each layer: at most one transition is taken (any-state ones first, then the
/// current state's, in file order; the triggers in its conditions are spent); then the clip
/// time advances by dt * speed * the state's speed and every event whose time was passed fires
/// once (a looping clip fires its events again on each pass; events at 0 fire on entering);
/// then the state's tracks are applied. Exit times are read before the advance, so a transition
/// at the clip's end is taken on the frame after the end was reached.
class Animator : public Component {
    // First, beside the component's own fields: what every frame reads shares their cache lines
    // (the names and the rarely used lists come after).
    struct LayerState;
    struct Binding;
    mutable std::shared_ptr<const AnimatorController> data_;
    // Parameter values changed so far (from 1): a layer that found no transition to take looks
    // again only after the count moved.
    uint64_t valueChanges_ = 1;
    mutable std::vector<LayerState> layers_;
    mutable std::vector<uint8_t> values_;
    // One for each track of the controller, in the order of AnimState::firstTrack.
    std::vector<Binding> bindings_;

public:
    float speed = 1;

private:
    bool bound_ = false;
    mutable bool loadTried_ = false;

public:
    /// Controller name: assets/animators/<controller>.json.
    std::string controller;

    // Parameters. A name the controller lacks is ignored, with one log line per name.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// Whether a trigger is set and not yet consumed by a transition.
    bool IsTriggerSet(std::string_view name) const { return GetBool(name); }

    /// Name of the current state of a layer ("" without a controller).
    std::string_view currentState(int layer = 0) const;
    /// Seconds spent in the current state of a layer (scaled by the speeds).
    float stateTime(int layer = 0) const;
    /// The loaded controller, or nullptr (none named, or it failed to load).
    const AnimatorController* controllerData() const;

    /// Switches to another controller (parameters and states start over).
    void SetController(std::string name);
    /// Looks the tracks' targets up again (after children were added, moved or renamed).
    void Rebind();
    /// Advances by `dt` seconds: transitions, clip time and events, then track values.
    void Evaluate(float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animator>& t);

private:
    struct LayerState {
        int state = 0;
        // The state's own speed, and whether it has neither events nor tracks, so that only
        // its time moves (set on entering it).
        float stateSpeed = 1;
        bool quiet = false;
        // Set on entering a state: events at time 0 are due.
        bool fresh = true;
        double time = 0;
        // The count of parameter changes at which no transition out of this state could be
        // taken at any time; 0: not known.
        uint64_t settledAt = 0;
    };
    struct Binding {
        Ref<SceneObject> object;
        // The target's UI Graphic (colour and alpha tracks) or UiRect (anchored position), or
        // nullptr: a component lives as long as its object.
        Component* part = nullptr;
        // The same object as the state's track before this one (looked up once for both).
        bool sameObject = false;
    };
    SceneObject* FindTarget(std::string_view path) const;
    bool EnsureLoaded() const;
    void Reset();
    int ParamIndex(std::string_view name, const char* what) const;
    void SetValue(int i, uint8_t value);
    static void Enter(LayerState& ls, const AnimLayer& layer, int state);
    void FireEvents(const AnimState& s, double from, double to, bool includeFrom);
    void Raise(const AnimEvent& e);
    void ApplyTracks(const AnimState& s, double time);

    std::vector<ParamId> unheardEvents_;
};

}  // namespace bs
