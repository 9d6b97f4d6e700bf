/*
 * Defines the freezable axes of a rigid body as bit flags and reads them from JSON. The operators
 * combine and test flags, and the codec uses the same |= to merge a list of names into one value.
 * Names are matched against the EnumNames table, so a flag needs an entry there before data can
 * use it. A failed read returns an error message and leaves the caller's value unchanged.
 */
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Reflect.h"

namespace bs {

/// Axes a rigid body may not move along or turn about. Frozen axes keep their value exactly:
/// the solver, gravity and forces all skip them.
enum class RigidbodyConstraints : uint32_t {
    // Single axes are distinct powers of two starting at 2, so that they combine without
    // overlapping.
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    // The sum of the three position bits, 2 + 4 + 8. The rotation group is 16 + 32 + 64 = 112, and
    // FreezeAll is 14 + 112 = 126; a changed axis bit must be carried into these.
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

// A scoped enum has no built-in bit operators, hence the casts through its underlying type.
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) {
    return a = a | b;
}
/// True when every axis of `what` is frozen in `c`.
constexpr bool HasAll(RigidbodyConstraints c, RigidbodyConstraints what) {
    // A partial match fails: FreezePositionY against FreezePosition gives 4, not 14. Asking for
    // None is true for every c.
    return (c & what) == what;
}

template <>
struct EnumNames<RigidbodyConstraints> {
    static constexpr std::pair<const char*, RigidbodyConstraints> values[] = {
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
};

/// Data files write constraints as one name ("FreezeRotation") or a list of names
/// (["FreezePositionY", "FreezeRotationX"]), combined.
template <>
struct FieldCodec<RigidbodyConstraints, void> {
    static constexpr const char* kind = "constraint name or list of names";
    // Adds one name to out instead of replacing it, so the caller must start from None. Matching
    // is exact and case-sensitive, and an empty result means success.
    static ReadResult ReadOne(const Json& j, RigidbodyConstraints& out) {
        if (!j.is_string()) return KindError("constraint name", j);
        auto text = j.get<std::string>();
        for (auto& [name, v] : EnumNames<RigidbodyConstraints>::values)
            if (text == name) {
                // FreezePositionY and then FreezeRotationX give 4 | 16 = 20; repeating a name
                // changes nothing.
                out |= v;
                return {};
            }
        return "unknown value \"" + text + "\"";
    }
    static ReadResult Read(const Json& j, RigidbodyConstraints& out, ReadContext&) {
        // Collected in a local so that a bad name late in a list cannot leave out half updated.
        RigidbodyConstraints result = RigidbodyConstraints::None;
        if (j.is_array()) {
            // An empty list reads as None. Errors carry the element's index, so a bad second name
            // is reported under "/1: ".
            for (size_t i = 0; i < j.size(); ++i)
                if (auto e = ReadOne(j[i], result)) return "/" + std::to_string(i) + ": " + *e;
        } else if (j.is_string()) {
            if (auto e = ReadOne(j, result)) return e;
        } else {
            return KindError(kind, j);
        }
        out = result;
        return {};
    }
};

}  // namespace bs
