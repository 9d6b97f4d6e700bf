#pragma once
// Animation controllers: assets/animators/<name>.json, one state machine per layer over shared
// parameters.
//
//   {"parameters": {"walk": "bool", "chop": {"type": "bool", "default": false}, "v": "trigger"},
//    "layers": [{"name": "Base", "default": "idle",
//      "states": {
//        "idle": {"length": 1, "loop": true},
//        "chop": {"length": 0.8, "loop": true, "speed": 1,
//                 "events": [{"time": 0.4, "call": "ChopTower"}],
//                 "tracks": [{"path": "Body/Arm", "property": "rotation",
//                             "keys": [[0, [0, 0, 0]], [0.4, [80, 0, 0]], [0.8, [0, 0, 0]]]}]}},
//      "transitions": [
//        {"from": "idle", "to": "chop", "when": {"chop": true}},
//        {"from": "chop", "to": "idle", "when": {"chop": false}, "exitTime": 1},
//        {"from": "any", "to": "win", "when": {"v": true}, "toSelf": false}]}]}
//
// A file with one layer may put "default", "states" and "transitions" at the top instead of
// "layers". Track properties: "position", "rotation" (Euler degrees), "scale" (3 numbers, the
// child's local transform), "color" (3 or 4 numbers) and "alpha" (1 number) of the target's UI
// Graphic, "anchoredPosition" (2 numbers) of the target's UiRect. An empty path is the
// animator's own object; a path segment "#3" is the fourth child whatever its name (icons placed
// from one template share a name). Keys are [time, value], linear in
// between, held before the first and after the last.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"

namespace bs {

/// A parameter name's id: the 64-bit FNV-1a hash of the name. Equal names give equal ids in
/// every world and on every thread with no table to share; a controller whose parameter names
/// would share an id is refused when read.
struct ParamId {
    uint64_t value = 0;
    friend bool operator==(ParamId, ParamId) = default;
};
constexpr ParamId ParamIdOf(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return {h};
}

enum class ParamKind { Bool, Trigger };

struct AnimParameter {
    std::string name;
    ParamId id;
    ParamKind kind = ParamKind::Bool;
    bool defaultValue = false;
};

struct AnimCondition {
    int parameter = 0;  // index into the controller's parameters
    bool value = true;  // bool: the value wanted; trigger: always true
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimCondition> conditions;
    /// Normalised state time (1 = one clip length) before which the transition waits; < 0: none.
    float exitTime = -1;
    /// Whether an any-state transition may restart the state it leads to.
    bool toSelf = false;
};

struct AnimEvent {
    float time = 0;
    std::string call;
};

enum class TrackProperty { Position, Rotation, Scale, Color, Alpha, AnchoredPosition };

struct AnimKey {
    float time = 0;
    Vec4 value{0};
};

struct AnimTrack {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    std::vector<AnimKey> keys;
    /// Numbers per key: 1 (alpha), 3, or 4 (a colour with alpha; 3-number colours leave alpha).
    int width = 3;
    /// Value at `t` (clip seconds): linear between keys, held outside them.
    Vec4 Sample(float t) const;

    // Worked out once when the file is read.
    /// One key: the value is the same at every time.
    bool held = false;
    /// A held rotation's quaternion, as made from its Euler angles and as a scene object keeps
    /// it (normalised).
    Quat heldRotation{1, 0, 0, 0};
    Quat heldRotationNormalised{1, 0, 0, 0};
    /// A keyed rotation whose angle about an axis (y, x, z, in the order they are turned) is
    /// the same at every time: that turn, made once. A sample between two keys gives back their
    /// shared angle exactly, except -0 (between the keys it comes out +0), which is never steady.
    bool steady[3] = {false, false, false};
    Quat steadyTurn[3] = {Quat(1, 0, 0, 0), Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
    /// The rotation of a keyed rotation track at `t`: QuatFromEuler of the sample, with the
    /// steady turns taken as made.
    Quat SampleRotation(float t) const;
};

struct AnimState {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::vector<AnimEvent> events;  // sorted by time
    std::vector<AnimTrack> tracks;
    /// Some track has more than one key (worked out when read): the tracks follow the clip time.
    bool animated = false;
    /// The controller's count of tracks before this state's, over every layer's states in
    /// order (worked out when read).
    int firstTrack = 0;
};

struct AnimLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // in file order; the first that holds is taken
    /// The transitions each state tries, in order (worked out when read): the any-state ones,
    /// then the state's own, each in file order. State i's are the indices into `transitions`
    /// at tried[triedStart[i]] up to tried[triedStart[i + 1]].
    std::vector<int> tried;
    std::vector<int> triedStart;
    int FindState(std::string_view name) const;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayer> layers;

    /// Index of a parameter, or -1.
    int FindParameter(ParamId id) const;
    int FindParameter(std::string_view paramName) const { return FindParameter(ParamIdOf(paramName)); }

    /// Reads a parsed controller file; false when `problems` got any.
    static bool Parse(const nlohmann::json& file, const std::string& displayName, AnimatorController& out,
                      std::vector<AssetProblem>& problems);
};

}  // namespace bs
