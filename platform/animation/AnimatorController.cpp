/*
 * Turns a parsed controller file into an AnimatorController and samples the resulting tracks.
 * Parse reads parameters first, then each layer's states, then its default state and transitions,
 * because transitions store indices into the parameters and states already read. Mistakes are
 * gathered as problems rather than ending the read at the first one, so one pass can report
 * several; Parse succeeds only if it added none. Prepare then runs over the layers and stores
 * track numbers, fixed rotations and the order in which transitions are tried. SampleRotation
 * depends on those stored turns, so changing a track's keys afterwards means preparing it again.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Reflect.h"

namespace bs {

namespace {
using Json = nlohmann::json;

// Collects the problems of one controller file under JSON pointers.
struct Reader {
    const std::string& file;
    std::vector<AssetProblem>& problems;
    // The list may already hold problems of other files, so success is judged by growth from this
    // count. It is initialised from the reference above it and must stay declared after it.
    size_t before = problems.size();

    void Problem(const std::string& pointer, std::string text) { problems.push_back({file, pointer, std::move(text)}); }
    bool ok() const { return problems.size() == before; }

    bool Number(const Json& j, const std::string& ptr, float& out) {
        if (!j.is_number()) {
            Problem(ptr, std::string("expected number, got ") + j.type_name());
            return false;
        }
        if (!ToFloat(j, out)) {
            Problem(ptr, "number out of range");
            return false;
        }
        return true;
    }
    bool Bool(const Json& j, const std::string& ptr, bool& out) {
        if (!j.is_boolean()) {
            Problem(ptr, std::string("expected bool, got ") + j.type_name());
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    // Reports stray keys but lets the reading go on. A "note" key is accepted in each object
    // checked here, which gives authors a place for remarks, since JSON has no comments.
    void UnknownKeys(const Json& j, const std::string& ptr, std::initializer_list<std::string_view> known) {
        for (auto& [key, value] : j.items())
            if (key != "note" && std::find(known.begin(), known.end(), key) == known.end())
                Problem(ptr + "/" + key, "unknown key \"" + key + "\"");
    }

    void Parameters(const Json& j, const std::string& ptr, AnimatorController& c);
    void Layer(const Json& j, const std::string& ptr, AnimatorController& c, AnimLayer& layer);
    void State(const Json& j, const std::string& ptr, AnimState& s);
    void Track(const Json& j, const std::string& ptr, AnimTrack& t);
    void Transition(const Json& j, const std::string& ptr, const AnimatorController& c, const AnimLayer& layer,
                    AnimTransition& t);
};

// Each definition is either a bare kind or an object with "type" and an optional "default"; `type`
// points at whichever value holds the kind, so both forms share the checks below. A definition
// with a bad kind is left out of the controller, so a condition that names it is reported as well.
void Reader::Parameters(const Json& j, const std::string& ptr, AnimatorController& c) {
    if (!j.is_object()) {
        Problem(ptr, "expected an object of name: \"bool\" | \"trigger\" | {\"type\", \"default\"}");
        return;
    }
    for (auto& [name, def] : j.items()) {
        std::string p = ptr + "/" + name;
        AnimParameter param;
        param.name = name;
        param.id = ParamIdOf(name);
        const Json* type = &def;
        if (def.is_object()) {
            UnknownKeys(def, p, {"type", "default"});
            // Tested before the lookup because operator[] on a const nlohmann::json object must
            // not be given a key that is absent.
            if (!def.contains("type")) {
                Problem(p, "a parameter needs a \"type\"");
                continue;
            }
            type = &def["type"];
            if (def.contains("default")) Bool(def["default"], p + "/default", param.defaultValue);
            p += "/type";
        }
        // A value that is not text simply compares unequal to both words and ends in the error
        // branch, so no type check is needed first.
        if (*type == "bool") {
            param.kind = ParamKind::Bool;
        } else if (*type == "trigger") {
            param.kind = ParamKind::Trigger;
            // Overrides a "default" read above, so a trigger cannot start out already set.
            param.defaultValue = false;
        } else {
            Problem(p, "expected \"bool\" or \"trigger\"");
            continue;
        }
        // Lookups compare ids alone, so of two names with one id the later could never be found.
        // Refusing the clash here lets the rest of the code treat an id as standing for one
        // parameter.
        if (int other = c.FindParameter(param.id); other >= 0) {
            Problem(p, "\"" + name + "\" and \"" + c.parameters[static_cast<size_t>(other)].name +
                           "\" have the same id; rename one");
            continue;
        }
        c.parameters.push_back(std::move(param));
    }
}

// Fills `t` as far as the JSON allows. An unknown property or an unusable key list returns with no
// keys, which State takes as the sign to drop the track. A missing path stays empty and so means
// the animator's own object.
void Reader::Track(const Json& j, const std::string& ptr, AnimTrack& t) {
    if (!j.is_object()) {
        Problem(ptr, "expected an object {path, property, keys}");
        return;
    }
    UnknownKeys(j, ptr, {"path", "property", "keys"});
    if (auto it = j.find("path"); it != j.end()) {
        if (it->is_string())
            t.path = it->get<std::string>();
        else
            Problem(ptr + "/path", "expected text");
    }
    static const std::pair<const char*, TrackProperty> kProps[] = {{"position", TrackProperty::Position},
                                                                   {"rotation", TrackProperty::Rotation},
                                                                   {"scale", TrackProperty::Scale},
                                                                   {"color", TrackProperty::Color},
                                                                   {"alpha", TrackProperty::Alpha},
                                                                   {"anchoredPosition", TrackProperty::AnchoredPosition}};
    auto prop = j.find("property");
    bool known = false;
    if (prop != j.end() && prop->is_string())
        for (auto& [name, value] : kProps)
            if (*prop == name) {
                t.property = value;
                known = true;
            }
    if (!known) {
        Problem(ptr + "/property", "expected \"position\", \"rotation\", \"scale\", \"color\", \"alpha\" or \"anchoredPosition\"");
        return;
    }
    // The sizes accepted for a key's value: 3 numbers for position, rotation and scale, 3 or 4 for
    // a colour, 2 for an anchored position, 1 for alpha.
    int minValues = 3, maxValues = 3;
    if (t.property == TrackProperty::Alpha) minValues = maxValues = 1;
    if (t.property == TrackProperty::Color) maxValues = 4;
    if (t.property == TrackProperty::AnchoredPosition) minValues = maxValues = 2;
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty()) {
        Problem(ptr + "/keys", "expected a list of [time, value] keys");
        return;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        std::string kp = ptr + "/keys/" + std::to_string(i);
        if (!k.is_array() || k.size() != 2) {
            Problem(kp, "expected [time, value]");
            continue;
        }
        AnimKey key;
        if (!Number(k[0], kp + "/0", key.time)) continue;
        // Equal times are allowed and make a jump. With keys [0, 0], [1, 0], [1, 5], [2, 5],
        // Sample gives 0 at time 1 and 5 just after it. Going down is refused because Sample walks
        // the keys in order.
        if (!t.keys.empty() && key.time < t.keys.back().time) Problem(kp + "/0", "key times must not go down");
        const Json& v = k[1];
        // Colours keep their alpha unless the key gives one.
        key.value = Vec4(0, 0, 0, 1);
        // Alpha may be written as a bare number, [0.5, 1], or as a list of one, [0.5, [1]]; the
        // list form goes through the next branch.
        if (minValues == 1 && v.is_number()) {
            if (!Number(v, kp + "/1", key.value.x)) continue;
            t.width = 1;
        } else if (v.is_array() && static_cast<int>(v.size()) >= minValues && static_cast<int>(v.size()) <= maxValues) {
            bool numbers = true;
            for (size_t n = 0; n < v.size(); ++n) {
                if (!v[n].is_number() || !ToFloat(v[n], key.value[static_cast<int>(n)])) {
                    numbers = false;
                    break;
                }
            }
            if (!numbers) {
                Problem(kp + "/1", "expected numbers within the range of a float");
                continue;
            }
            // Key 0 fixes the size for the track. If it is a colour of three numbers, a later key
            // with four is reported, since width is one value for the whole track and decides
            // whether alpha is part of it.
            if (i == 0) t.width = static_cast<int>(v.size());
            else if (static_cast<int>(v.size()) != t.width) Problem(kp + "/1", "every key of a track has the same size");
        } else {
            Problem(kp + "/1", minValues == 1 ? "expected a number"
                                              : "expected a list of " + std::to_string(minValues) +
                                                    (maxValues != minValues ? " or " + std::to_string(maxValues) : "") +
                                                    " numbers");
            continue;
        }
        t.keys.push_back(key);
    }
}

// Absent fields keep their defaults: a length of 1 second, no loop, speed 1. The length has to be
// read before the events, whose times are checked against it.
void Reader::State(const Json& j, const std::string& ptr, AnimState& s) {
    if (!j.is_object()) {
        Problem(ptr, "expected an object {length, loop, speed, events, tracks}");
        return;
    }
    UnknownKeys(j, ptr, {"length", "loop", "speed", "events", "tracks"});
    if (j.contains("length") && Number(j["length"], ptr + "/length", s.length) && s.length <= 0)
        Problem(ptr + "/length", "a clip length must be above 0");
    if (j.contains("loop")) Bool(j["loop"], ptr + "/loop", s.loop);
    if (j.contains("speed")) Number(j["speed"], ptr + "/speed", s.speed);
    if (auto ev = j.find("events"); ev != j.end()) {
        if (!ev->is_array()) {
            Problem(ptr + "/events", "expected a list of {time, call}");
        } else {
            for (size_t i = 0; i < ev->size(); ++i) {
                const Json& e = (*ev)[i];
                std::string ep = ptr + "/events/" + std::to_string(i);
                // The order of these tests matters: the object check comes before the key checks,
                // and those come before operator[], which needs the key to exist on a const value.
                if (!e.is_object() || !e.contains("time") || !e.contains("call") || !e["call"].is_string() ||
                    e["call"].get<std::string>().empty()) {
                    Problem(ep, "an event is {\"time\": seconds, \"call\": \"EntryName\"}");
                    continue;
                }
                UnknownKeys(e, ep, {"time", "call"});
                AnimEvent event;
                if (!Number(e["time"], ep + "/time", event.time)) continue;
                // Both ends are allowed, so a clip of 0.8 seconds may have an event at 0 and one
                // at 0.8.
                if (event.time < 0 || event.time > s.length)
                    Problem(ep + "/time", "event time outside the clip (0 to " + std::to_string(s.length) + ")");
                event.call = e["call"].get<std::string>();
                s.events.push_back(std::move(event));
            }
            // Events may be written in any order. The stable sort leaves events with equal times
            // in file order, so their relative order stays under the author's control.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
    }
    if (auto tr = j.find("tracks"); tr != j.end()) {
        if (!tr->is_array()) {
            Problem(ptr + "/tracks", "expected a list of tracks");
        } else {
            for (size_t i = 0; i < tr->size(); ++i) {
                AnimTrack t;
                Track((*tr)[i], ptr + "/tracks/" + std::to_string(i), t);
                // A track that is kept has at least one key. Prepare relies on this when it reads
                // keys.front() without a check.
                if (!t.keys.empty()) s.tracks.push_back(std::move(t));
            }
        }
    }
}

// Resolves state and parameter names to indices, so the layer's states and the controller's
// parameters must be complete before this is called.
void Reader::Transition(const Json& j, const std::string& ptr, const AnimatorController& c, const AnimLayer& layer,
                        AnimTransition& t) {
    if (!j.is_object()) {
        Problem(ptr, "expected an object {from, to, when, exitTime}");
        return;
    }
    UnknownKeys(j, ptr, {"from", "to", "when", "exitTime", "toSelf"});
    // Looks up one end of the transition. Only "from" may be "any"; for "to" the word goes to
    // FindState and is reported, as Layer refuses a state of that name.
    auto state = [&](const char* key, int& out, bool anyAllowed) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            Problem(ptr + "/" + key, "expected a state name");
            return;
        }
        std::string name = it->get<std::string>();
        if (anyAllowed && name == "any") {
            out = AnimTransition::kAnyState;
            return;
        }
        // FindState's -1 for an unknown name equals kAnyState, so the problem recorded next is
        // what tells a misspelt "from" apart from a real "any".
        out = layer.FindState(name);
        if (out < 0) Problem(ptr + "/" + key, "no state \"" + name + "\"");
    };
    state("from", t.from, true);
    state("to", t.to, false);
    // An explicit null counts as no exit time and leaves the default of -1, which is also why a
    // negative number from the file is refused.
    if (j.contains("exitTime") && !j["exitTime"].is_null()) {
        if (Number(j["exitTime"], ptr + "/exitTime", t.exitTime) && t.exitTime < 0)
            Problem(ptr + "/exitTime", "an exit time is 0 or more");
    }
    if (j.contains("toSelf")) Bool(j["toSelf"], ptr + "/toSelf", t.toSelf);
    if (auto when = j.find("when"); when != j.end()) {
        if (!when->is_object()) {
            Problem(ptr + "/when", "expected {parameter: true|false}");
        } else {
            for (auto& [name, value] : when->items()) {
                std::string cp = ptr + "/when/" + name;
                int index = c.FindParameter(name);
                if (index < 0) {
                    Problem(cp, "no parameter \"" + name + "\"");
                    continue;
                }
                AnimCondition cond{index, true};
                if (!Bool(value, cp, cond.value)) continue;
                if (c.parameters[static_cast<size_t>(index)].kind == ParamKind::Trigger && !cond.value)
                    Problem(cp, "a trigger condition is always true");
                t.conditions.push_back(cond);
            }
        }
    }
    // Nothing would hold such a transition back. Conditions dropped above do not count, so a
    // "when" whose only parameter is unknown gives two problems: the unknown name and this one.
    if (t.conditions.empty() && t.exitTime < 0) Problem(ptr, "a transition needs a condition or an exit time");
}

// Serves both file forms: `j` is an entry of "layers", or the whole file when it has a single
// layer. States come first because the default state and the transitions are looked up among them
// by name.
void Reader::Layer(const Json& j, const std::string& ptr, AnimatorController& c, AnimLayer& layer) {
    if (!j.is_object()) {
        Problem(ptr, "expected a layer {name, default, states, transitions}");
        return;
    }
    auto states = j.find("states");
    if (states == j.end() || !states->is_object() || states->empty()) {
        Problem(ptr + "/states", "expected an object of states by name");
        return;
    }
    // nlohmann::json keeps object members sorted by key, so state indices follow the names' order
    // and not the file's. Transitions are a JSON array and do keep file order, which their
    // priority depends on.
    for (auto& [name, def] : states->items()) {
        if (name == "any") {
            Problem(ptr + "/states/any", "\"any\" names every state in transitions");
            continue;
        }
        AnimState s;
        s.name = name;
        State(def, ptr + "/states/" + name, s);
        layer.states.push_back(std::move(s));
    }
    if (auto it = j.find("name"); it != j.end() && it->is_string()) layer.name = it->get<std::string>();
    auto def = j.find("default");
    if (def == j.end() || !def->is_string()) {
        Problem(ptr + "/default", "expected the name of the state to start in");
    } else {
        layer.defaultState = layer.FindState(def->get<std::string>());
        if (layer.defaultState < 0) {
            Problem(ptr + "/default", "no state \"" + def->get<std::string>() + "\"");
            // Replaces the -1 of a failed lookup so that no negative index stays behind; the
            // recorded problem still makes Parse return false.
            layer.defaultState = 0;
        }
    }
    if (auto tr = j.find("transitions"); tr != j.end()) {
        if (!tr->is_array()) {
            Problem(ptr + "/transitions", "expected a list of transitions");
        } else {
            for (size_t i = 0; i < tr->size(); ++i) {
                AnimTransition t;
                Transition((*tr)[i], ptr + "/transitions/" + std::to_string(i), c, layer, t);
                // Added even if it had problems, so positions in `transitions` match those in the
                // file's list.
                layer.transitions.push_back(std::move(t));
            }
        }
    }
}

// What the animator would otherwise work out again on every frame.
void Prepare(AnimLayer& layer, int& tracks) {
    for (auto& s : layer.states) {
        s.firstTrack = tracks;
        tracks += static_cast<int>(s.tracks.size());
        for (auto& t : s.tracks) {
            t.held = t.keys.size() == 1;
            // One keyed track is enough to make the whole state follow the clip time; a state
            // whose tracks are all held stays unanimated.
            if (!t.held) s.animated = true;
            if (t.held && t.property == TrackProperty::Rotation) {
                t.heldRotation = QuatFromEuler(Vec3(t.keys.front().value));
                t.heldRotationNormalised = glm::normalize(t.heldRotation);
            }
            if (!t.held && t.property == TrackProperty::Rotation) {
                // The axes as QuatFromEuler turns them: y, then x, then z.
                static constexpr int kComponent[3] = {1, 0, 2};
                static const Vec3 kAxis[3] = {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
                for (int a = 0; a < 3; ++a) {
                    // Index `a` counts turns in the order y, x, z while key values are stored x,
                    // y, z; kComponent maps one to the other, so steady[0] concerns value.y.
                    const float first = t.keys.front().value[kComponent[a]];
                    // Interpolating between two keys of -0 adds +0 to -0 and yields +0, while
                    // outside the keys -0 itself is returned. The angle is therefore not the same
                    // at every time and may not be stored. The bitwise comparison below is needed
                    // because == treats 0 and -0 as equal.
                    bool steady = !(first == 0 && std::signbit(first));
                    for (const AnimKey& k : t.keys) steady = steady && BitsEqual(k.value[kComponent[a]], first);
                    t.steady[a] = steady;
                    // Converts through the Vec3 form of glm::radians, as SampleRotation does, so
                    // that the stored turn agrees with the one sampling would make.
                    if (steady) t.steadyTurn[a] = glm::angleAxis(glm::radians(Vec3(first)).x, kAxis[a]);
                }
            }
        }
    }
    layer.tried.clear();
    layer.triedStart.clear();
    // Builds one flat list with a run per state. With two states and transitions 0 (from state 0),
    // 1 (from any) and 2 (from state 1), tried becomes 1, 0, 1, 2 and triedStart 0, 2, 4. A state
    // index is never -1, so an any-state transition is not listed twice in a run.
    for (size_t state = 0; state < layer.states.size(); ++state) {
        layer.triedStart.push_back(static_cast<int>(layer.tried.size()));
        for (size_t i = 0; i < layer.transitions.size(); ++i)
            if (layer.transitions[i].from == AnimTransition::kAnyState) layer.tried.push_back(static_cast<int>(i));
        for (size_t i = 0; i < layer.transitions.size(); ++i)
            if (layer.transitions[i].from == static_cast<int>(state)) layer.tried.push_back(static_cast<int>(i));
    }
    // The closing entry gives the last state an end, so a reader can use triedStart[i + 1] for it
    // without a special case.
    layer.triedStart.push_back(static_cast<int>(layer.tried.size()));
}

}  // namespace

Vec4 AnimTrack::Sample(float t) const {
    if (keys.empty()) return Vec4(0);
    // These two returns hold the end values and also answer for a track with a single key, so the
    // walk below starts with at least two keys and a time strictly between the first and the last.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Few keys per track: a straight walk beats a search.
    size_t i = 1;
    while (keys[i].time < t) ++i;
    // The walk stopped at the first key not before t, so a.time < t <= b.time when the keys are in
    // order.
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    // With keys 0 at 0, 80 at 0.4 and 0 at 0.8, a time of 0.5 lies between the last two: f is 0.25
    // and the result 80 + (0 - 80) * 0.25 = 60. All four components are blended, including those
    // beyond the track's width.
    return a.value + (b.value - a.value) * f;
}

Quat AnimTrack::SampleRotation(float t) const {
    // QuatFromEuler's arithmetic, in its order.
    const Vec3 r = glm::radians(Vec3(Sample(t)));
    // Uses the turn stored by Prepare where the angle never changes, which saves the sine and
    // cosine for that axis. On a track that was not prepared the flags are false and each turn is
    // computed.
    const Quat y = steady[0] ? steadyTurn[0] : glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat x = steady[1] ? steadyTurn[1] : glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat z = steady[2] ? steadyTurn[2] : glm::angleAxis(r.z, Vec3(0, 0, 1));
    // Quaternion products do not commute, so this order is part of the meaning of the Euler
    // angles: the turn about z acts first, then x, then y.
    return y * x * z;
}

int AnimLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Compares ids only, which is enough because Parameters refuses two names with one id. The
// overload taking a name hashes it and ends up here.
int AnimatorController::FindParameter(ParamId id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

// Appends to `out` without clearing it, so it needs a freshly made controller, and it leaves
// out.name alone. After a false return `out` may be partly filled. `displayName` serves only to
// label the problems.
bool AnimatorController::Parse(const nlohmann::json& file, const std::string& displayName, AnimatorController& out,
                               std::vector<AssetProblem>& problems) {
    Reader r{displayName, problems};
    if (!file.is_object()) {
        r.Problem("", "a controller file holds {\"parameters\": ..., \"layers\": [...]}");
        return false;
    }
    // The presence of "states" at the top selects the short form. A "layers" key beside it is then
    // reported as unknown instead of being merged.
    bool single = file.contains("states");
    if (single)
        r.UnknownKeys(file, "", {"parameters", "default", "states", "transitions"});
    else
        r.UnknownKeys(file, "", {"parameters", "layers"});
    if (auto it = file.find("parameters"); it != file.end()) r.Parameters(*it, "/parameters", out);
    if (single) {
        out.layers.emplace_back();
        out.layers.back().name = "Base";
        // Layer receives the controller along with a reference to its newest layer, so it must not
        // add layers itself: growing the vector could leave that reference dangling. The empty
        // pointer makes problems read "/states/..." from the top of the file.
        r.Layer(file, "", out, out.layers.back());
    } else {
        auto layers = file.find("layers");
        if (layers == file.end() || !layers->is_array() || layers->empty()) {
            r.Problem("/layers", "expected a list of layers (or \"states\" for a single one)");
        } else {
            for (size_t i = 0; i < layers->size(); ++i) {
                out.layers.emplace_back();
                r.Layer((*layers)[i], "/layers/" + std::to_string(i), out, out.layers.back());
            }
        }
    }
    int tracks = 0;
    // Runs even when problems were found, so Prepare has to cope with layers that have no states.
    // The count starts at 0 outside the loop because track numbers go on across layers.
    for (auto& layer : out.layers) Prepare(layer, tracks);
    return r.ok();
}

}  // namespace bs
