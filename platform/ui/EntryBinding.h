#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace bs {

/// A call of a component's entry point by name, set up in a data file:
///   {"target": "<object id in the same file>", "component": "MyGameManager", "call": "Restart"}
/// A null or missing target means the widget's own object. The reader reports an unknown
/// component type, a target without that component, or an entry the type does not have.
struct EntryBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string call;
    /// Whether the file named a target (a named target that is gone calls nothing).
    bool hasTarget = false;

    /// Calls the entry on the first component of that type on the target (or on `self` when no
    /// target is set). False, with a log line, when it cannot be called.
    bool Invoke(SceneObject& self) const;
};

/// Checks a binding against the registered types; the error names the faulty key.
ReadResult CheckEntryBinding(const SceneObject* target, const std::string& component, const std::string& call);

template <>
struct FieldSame<EntryBinding> {
    static bool Same(const EntryBinding& a, const EntryBinding& b, const ObjectMatch& match) {
        return FieldSame<Ref<SceneObject>>::Same(a.target, b.target, match) && a.component == b.component &&
               a.call == b.call && a.hasTarget == b.hasTarget;
    }
};

template <>
struct FieldCodec<EntryBinding> {
    static constexpr const char* kind = "entry binding {target, component, call}";
    static ReadResult Read(const Json& j, EntryBinding& out, ReadContext& ctx);
};

}  // namespace bs
