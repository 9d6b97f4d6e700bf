/*
 * Plays a controller on a scene object as a set of layers, each a small state machine with its own
 * clock. Evaluate takes the layers in order: it picks a transition, moves the time on, raises the
 * events passed over and then writes the tracks, so a later layer overwrites an earlier one on the
 * same property. Loading is lazy: the accessors and Evaluate go through EnsureLoaded, and Rebind
 * ties tracks to objects before the first step. The parameter setters share a change count with
 * Evaluate, which uses it to skip layers that have nothing new to decide.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"

namespace bs {

namespace {
// A frame far longer than a clip could otherwise spin through thousands of loops.
constexpr int kMaxLoopsPerFrame = 16;

// The time within the clip for a state's running time. With a length of 2, a time of 5 gives 1
// when the state loops and 2 when it does not, which holds the last pose.
double ClipTime(const AnimState& s, double t) {
    if (s.loop) return std::fmod(t, static_cast<double>(s.length));
    return std::min(t, static_cast<double>(s.length));
}

// A position or scale track's value at clip time `t`, set through `set`; a held value already
// there (as `get` reads it) is left alone here rather than in the setter: most tracks are held.
void ApplyVec3(SceneObject& o, const AnimTrack& track, float t, Vec3 (SceneObject::*get)() const,
               void (SceneObject::*set)(Vec3)) {
    if (!track.held)
        (o.*set)(Vec3(track.Sample(t)));
    else if (const Vec3 v(track.keys.front().value); !BitsEqual((o.*get)(), v))
        (o.*set)(v);
}

// A data file's controller must be one the animation system can load (its own problems are
// the controller file's).
ReadResult CheckControllerName(const std::string& name, ReadContext& ctx) {
    // An empty name is allowed: such an animator simply has nothing to play, and EnsureLoaded
    // turns it away without logging.
    if (name.empty() || ctx.DataFileExists("animators", name)) return {};
    return "no animation controller \"" + name + "\" (animators/NAME.json)";
}
}  // namespace

// Const because the getters call it too. An empty name returns before the attempt is noted, so a
// name filled in later is still loaded.
bool Animator::EnsureLoaded() const {
    if (data_) return true;
    if (loadTried_ || controller.empty()) return false;
    // Noted before the attempt, so a controller that fails is not asked for again on each call;
    // Reset clears the note.
    loadTried_ = true;
    auto* system = world().System<AnimationSystem>();
    if (!system) return false;
    data_ = system->Load(controller);
    if (!data_) {
        log::Error("Animator on \"" + gameObject().name + "\": no usable controller \"" + controller + "\"");
        return false;
    }
    values_.clear();
    // One value per parameter, in the controller's order, so the index ParamIndex gives fits both
    // lists. Triggers are stored like bools, as 1 or 0.
    for (auto& p : data_->parameters) values_.push_back(p.defaultValue ? 1 : 0);
    layers_.assign(data_->layers.size(), LayerState{});
    for (size_t i = 0; i < layers_.size(); ++i) Enter(layers_[i], data_->layers[i], data_->layers[i].defaultState);
    return true;
}

// Drops what was derived from the controller, parameter values included; the next load starts from
// the defaults. Clearing bound_ also tells an Evaluate in progress that its layers are gone.
void Animator::Reset() {
    data_.reset();
    loadTried_ = false;
    values_.clear();
    layers_.clear();
    bindings_.clear();
    bound_ = false;
}

// Starts over even when the name is the one already playing: each layer goes back to its default
// state.
void Animator::SetController(std::string name) {
    controller = std::move(name);
    Reset();
    EnsureLoaded();
}

// The index of a parameter, or -1 when there is no controller or no such parameter, which callers
// treat as nothing to do. The system pointer needs no check here, since a load only succeeds
// through it. `what` serves the message alone.
int Animator::ParamIndex(std::string_view name, const char* what) const {
    if (!EnsureLoaded()) return -1;
    const ParamId id = ParamIdOf(name);
    int index = data_->FindParameter(id);
    if (index < 0 && world().System<AnimationSystem>()->FirstReport(*data_, 'p', id.value))
        log::Warn(std::string(what) + ": animation controller \"" + data_->name + "\" has no parameter \"" +
                  std::string(name) + "\"");
    return index;
}

// Counts real changes only. Setting the same bool again each frame therefore does not make settled
// layers go through their transitions again.
void Animator::SetValue(int i, uint8_t value) {
    uint8_t& at = values_[static_cast<size_t>(i)];
    if (at == value) return;
    at = value;
    ++valueChanges_;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = ParamIndex(name, "SetBool");
    if (i >= 0) SetValue(i, value ? 1 : 0);
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParamIndex(name, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
// The trigger stays up until a transition that has it as a condition is taken, or ResetTrigger
// lowers it. Setting it twice before that counts once.
void Animator::SetTrigger(std::string_view name) {
    int i = ParamIndex(name, "SetTrigger");
    if (i >= 0) SetValue(i, 1);
}
void Animator::ResetTrigger(std::string_view name) {
    int i = ParamIndex(name, "ResetTrigger");
    if (i >= 0) SetValue(i, 0);
}

// The view points into the controller's own data, not into this animator. It is empty for a layer
// out of range.
std::string_view Animator::currentState(int layer) const {
    if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const auto& ls = layers_[static_cast<size_t>(layer)];
    return data_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)].name;
}

// Running time since the state was entered, scaled by the speeds and not wrapped: a looping clip
// of length 2 can report 5.
float Animator::stateTime(int layer) const {
    if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return static_cast<float>(layers_[static_cast<size_t>(layer)].time);
}

const AnimatorController* Animator::controllerData() const { return EnsureLoaded() ? data_.get() : nullptr; }

// Walks a path of child names from this object; an empty path is the object itself. A part such as
// "#1" picks a child by index, so "arm/#1" is the second child of "arm". A lone "#" is taken as a
// name.
SceneObject* Animator::FindTarget(std::string_view path) const {
    SceneObject* at = &gameObject();
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.size() > 1 && part[0] == '#') {
            int index = 0;
            // A character that is no digit throws the index far below zero, where later digits
            // cannot bring it back, so "#1x" and "#x1" both find nothing.
            for (char c : part.substr(1)) index = c >= '0' && c <= '9' ? index * 10 + (c - '0') : -1000000;
            at = index >= 0 && index < at->childCount() ? at->child(index) : nullptr;
        } else {
            at = at->Find(part);
        }
    }
    return at;
}

// Builds one flat list of bindings, by layer, state and track. ApplyTracks finds a state's part of
// it by firstTrack, so a track without a target must still take up an entry.
void Animator::Rebind() {
    bindings_.clear();
    bound_ = true;
    if (!EnsureLoaded()) return;
    SceneObject& self = gameObject();
    for (auto& layer : data_->layers) {
        for (auto& state : layer.states) {
            SceneObject* previous = nullptr;
            for (auto& track : state.tracks) {
                Binding b;
                SceneObject* target = FindTarget(track.path);
                // Lets ApplyTracks keep the object of the track before. Tracks on arm, arm, leg
                // give false, true, false: two lookups in place of three. `previous` starts at
                // null for each state because ApplyTracks starts afresh there too, and a missing
                // target does not count as the same.
                b.sameObject = target && target == previous;
                previous = target;
                if (!target) {
                    if (world().System<AnimationSystem>()->FirstReport(*data_, 't', ParamIdOf(track.path).value)) {
                        log::Warn("animation controller \"" + data_->name + "\" (" + state.name + "): \"" + self.name +
                                  "\" has no child \"" + track.path + "\"");
                    }
                } else {
                    b.object = target;
                    bool ui = track.property == TrackProperty::Color || track.property == TrackProperty::Alpha;
                    // The property decides what kind of part is stored here, and ApplyTracks casts
                    // it back by the same property: the two must agree.
                    if (ui) {
                        b.part = target->Get<Graphic>();
                        if (!b.part)
                            log::Warn("Animator on \"" + self.name + "\" (" + data_->name + "/" + state.name + "): \"" +
                                      track.path + "\" has no UI graphic to colour");
                    }
                    // Without a UiRect the part stays null and ApplyTracks passes over the track.
                    if (track.property == TrackProperty::AnchoredPosition) b.part = target->Get<UiRect>();
                }
                bindings_.push_back(b);
            }
        }
    }
}

// Starts a state from time 0. The speed and the quiet flag are copied so that Evaluate can step a
// quiet layer without looking up its state.
void Animator::Enter(LayerState& ls, const AnimLayer& layer, int state) {
    const AnimState& s = layer.states[static_cast<size_t>(state)];
    ls.stateSpeed = s.speed;
    ls.quiet = s.events.empty() && s.tracks.empty();
    ls.state = state;
    ls.time = 0;
    // Makes the next step include its starting point; otherwise an event at time 0 would be missed
    // on entry.
    ls.fresh = true;
    // The count noted for the old state says nothing about the new state's transitions.
    ls.settledAt = 0;
}

void Animator::Raise(const AnimEvent& e) {
    SceneObject& self = gameObject();
    bool heard = false;
    // Indexed: an entry may add components to this object. A switched-off component does not
    // hear events, so a worker can carry a second controller switched off.
    for (size_t i = 0; i < self.components().size(); ++i) {
        Component& c = *self.components()[i];
        // The call stands on the right of |=, which does not short-circuit, so components after
        // the first listener hear the event too.
        if (c.enabled()) heard |= c.CallEntry(e.call);
    }
    if (!heard) {
        ParamId id = ParamIdOf(e.call);
        // The warning comes once per event name for this animator, and Reset does not clear the
        // list.
        if (std::find(unheardEvents_.begin(), unheardEvents_.end(), id) == unheardEvents_.end()) {
            unheardEvents_.push_back(id);
            log::Warn("animation event \"" + e.call + "\" on \"" + self.name + "\": no component has that entry");
        }
    }
}

// Raises the events after `from` and up to `to`, so that frames which meet at a point do not both
// raise it: an event at 0.5 fires in the step 0.4 to 0.5 and not in 0.5 to 0.6. With `includeFrom`
// the start counts as well, even when no time has passed.
void Animator::FireEvents(const AnimState& s, double from, double to, bool includeFrom) {
    if (s.events.empty() || (to <= from && !includeFrom)) return;
    double len = s.length;
    if (!s.loop) {
        // Clamping both ends fires an event at the very end once. With length 1, a step from 0.9
        // to 1.2 becomes 0.9 to 1 and raises it; the next becomes 1 to 1 and raises nothing.
        from = std::min(from, len);
        to = std::min(to, len);
        for (auto& e : s.events)
            if ((e.time > from || (includeFrom && e.time >= from)) && e.time <= to) Raise(e);
        return;
    }
    // Works in running time, placing each event in each loop touched. With length 1, a step from
    // 1.8 to 2.3 covers loops 1 and 2, and an event at 0.1 lands on 1.1, which is too early, and
    // on 2.1, which fires. Events beyond the loop limit are dropped.
    double firstLoop = std::floor(from / len);
    double lastLoop = std::min(std::floor(to / len), firstLoop + kMaxLoopsPerFrame);
    for (double loop = firstLoop; loop <= lastLoop; loop += 1) {
        for (auto& e : s.events) {
            double at = loop * len + e.time;
            if ((at > from || (includeFrom && at >= from)) && at <= to) Raise(e);
        }
    }
}

void Animator::ApplyTracks(const AnimState& s, double time) {
    if (s.tracks.empty()) return;
    // Only a track of more than one key reads the clip time.
    const float t = s.animated ? static_cast<float>(ClipTime(s, time)) : 0.0f;
    const Binding* bindings = bindings_.data() + s.firstTrack;
    SceneObject* o = nullptr;
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        const AnimTrack& track = s.tracks[i];
        const Binding& b = bindings[i];
        // A track with no target leaves `o` null and is skipped.
        if (!b.sameObject) o = b.object.Get();
        if (!o) continue;
        switch (track.property) {
            case TrackProperty::Position:
                ApplyVec3(*o, track, t, &SceneObject::localPosition, &SceneObject::SetLocalPosition);
                break;
            case TrackProperty::Rotation:
                // A held rotation already there is likewise left alone, and not normalised again.
                if (!track.held)
                    o->SetLocalRotation(track.SampleRotation(t));
                else if (!BitsEqual(o->localRotation(), track.heldRotationNormalised))
                    o->SetLocalRotation(track.heldRotation);
                break;
            case TrackProperty::Scale:
                ApplyVec3(*o, track, t, &SceneObject::localScale, &SceneObject::SetLocalScale);
                break;
            case TrackProperty::Color:
                if (auto* g = static_cast<Graphic*>(b.part)) {
                    Vec4 v = track.Sample(t);
                    // A colour track of fewer than four numbers leaves the alpha as it is, for an
                    // alpha track or other code to set.
                    g->color = {v.x, v.y, v.z, track.width == 4 ? v.w : g->color.a};
                }
                break;
            case TrackProperty::Alpha:
                if (auto* g = static_cast<Graphic*>(b.part)) g->color.a = track.Sample(t).x;
                break;
            case TrackProperty::AnchoredPosition:
                if (auto* r = static_cast<UiRect*>(b.part)) r->anchoredPosition = Vec2(track.Sample(t));
                break;
        }
    }
}

// Steps the layers by `dt`. A state entered in this call already advances by the whole of `dt`,
// raises its events and writes its tracks in the same frame.
void Animator::Evaluate(float dt) {
    if (!data_ && !EnsureLoaded()) return;
    if (!bound_) Rebind();
    // An event may swap the controller; everything below holds on to this one (the animation
    // system keeps every controller it loaded, so it outlives the swap).
    const AnimatorController* data = data_.get();
    for (size_t li = 0; li < data->layers.size(); ++li) {
        LayerState& ls = layers_[li];
        // Any-state transitions win over the current state's own; one transition per frame.
        // A layer whose transitions all failed on their conditions (or were self-transitions
        // they may not take) stays where it is until a parameter changes.
        if (ls.settledAt != valueChanges_) {
            const AnimLayer& layer = data->layers[li];
            const size_t state = static_cast<size_t>(ls.state);
            const int* tried = layer.tried.data();
            bool settled = true;
            // The transitions to try for this state are the slice of `tried` between two
            // neighbouring starts, in order of preference: the first that may be taken wins.
            for (int k = layer.triedStart[state], end = layer.triedStart[state + 1]; k < end; ++k) {
                const AnimTransition& t = layer.transitions[static_cast<size_t>(tried[k])];
                // Without this, an any-state transition whose conditions stay true would restart
                // its own target each frame.
                if (t.from == AnimTransition::kAnyState && t.to == ls.state && !t.toSelf) continue;
                bool holds = true;
                for (auto& c : t.conditions)
                    if ((values_[static_cast<size_t>(c.parameter)] != 0) != c.value) holds = false;
                if (!holds) continue;
                // The exit time is a share of the clip's length, compared with the unwrapped time:
                // at length 2, 0.75 is reached at 1.5 and 1.5 at 3. A negative one means no
                // waiting.
                if (t.exitTime >= 0) {
                    double len = layer.states[state].length;
                    if (ls.time / len < t.exitTime) {
                        // This one waits for time, not for a parameter, so the layer must look
                        // again next frame.
                        settled = false;
                        continue;
                    }
                }
                // Triggers are used up only when the transition is taken, so one raised early
                // survives the wait for an exit time. Layers further down already see it lowered
                // in this frame.
                for (auto& c : t.conditions)
                    if (data->parameters[static_cast<size_t>(c.parameter)].kind == ParamKind::Trigger)
                        SetValue(c.parameter, 0);
                Enter(ls, layer, t.to);
                settled = false;
                break;
            }
            if (settled) ls.settledAt = valueChanges_;
        }

        // A state with neither events nor tracks: only its time moves.
        if (ls.quiet) {
            // The time still has to run, since exit times are measured against it.
            ls.time += static_cast<double>(dt) * speed * ls.stateSpeed;
            ls.fresh = false;
            continue;
        }
        const AnimState& s = data->layers[li].states[static_cast<size_t>(ls.state)];
        double from = ls.time;
        bool fresh = ls.fresh;
        ls.time += static_cast<double>(dt) * speed * s.speed;
        // The layer's state must be complete before the events: one of them may call
        // SetController, which rebuilds layers_ and leaves `ls` dangling. The check after the call
        // returns before `ls` is used again.
        ls.fresh = false;
        FireEvents(s, from, ls.time, fresh);
        // Also when an event started the same controller over: its tracks are not bound yet.
        if (data_.get() != data || !bound_) return;
        ApplyTracks(s, ls.time);
    }
}

// Loads at creation, so that the cost and any problems do not wait for the first frame.
void Animator::OnCreate() { EnsureLoaded(); }

void Animator::OnEnable() {
    if (auto* system = world().System<AnimationSystem>()) system->Add(this);
}
// Only leaves the update list. State, time and parameters are kept, so switching on again carries
// on from there.
void Animator::OnDisable() {
    if (auto* system = world().System<AnimationSystem>()) system->Remove(this);
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller, &CheckControllerName).Field("speed", &Animator::speed);
}
BS_REGISTER_COMPONENT(Animator)

}  // namespace bs
