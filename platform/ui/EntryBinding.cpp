/*
 * Reads component calls from JSON and performs them by name. Read fills a binding and hands it to
 * CheckEntryBinding, which looks up the type, then its entry, then the component on the target.
 * Invoke looks up the type and component again at call time, since the target may have changed
 * after loading.
 */
#include "platform/ui/EntryBinding.h"

#include "platform/engine/Log.h"

namespace bs {

namespace {
// Null when no component matches; the object keeps ownership of the one returned.
Component* FindOfType(const SceneObject& o, const TypeInfo& type) {
    for (auto& c : o.components())
        if (type.isInstance(*c)) return c.get();
    return nullptr;
}
}  // namespace

ReadResult CheckEntryBinding(const SceneObject* target, const std::string& component, const std::string& call) {
    const TypeInfo* type = TypeInfo::Find(component);
    if (!type) return "/component: unknown component \"" + component + "\"";
    if (!type->entries.contains(call)) return "/call: " + component + " has no entry \"" + call + "\"";
    // A null target skips this test, because the widget's own object is passed in only when Invoke
    // runs.
    if (target && !FindOfType(*target, *type))
        return "/target: object \"" + target->name + "\" has no " + component;
    return {};
}

ReadResult FieldCodec<EntryBinding>::Read(const Json& j, EntryBinding& out, ReadContext& ctx) {
    if (!j.is_object()) return KindError(kind, j);
    // Resets every field, so keys absent from the JSON end up at their defaults instead of keeping
    // earlier values.
    out = {};
    for (auto& [key, value] : j.items()) {
        if (key == "target") {
            if (auto e = FieldCodec<Ref<SceneObject>>::Read(value, out.target, ctx)) return "/target: " + *e;
            out.hasTarget = !value.is_null();
        } else if (key == "component" || key == "call") {
            if (!value.is_string()) return "/" + key + ": expected text";
            (key == "component" ? out.component : out.call) = value.get<std::string>();
        } else {
            return "/" + key + ": unknown key (target, component, call)";
        }
    }
    if (out.component.empty()) return std::string("a binding needs a \"component\"");
    if (out.call.empty()) return std::string("a binding needs a \"call\"");
    // Every object and component of the file exists while fields are read, so the target can be
    // checked now.
    return CheckEntryBinding(out.target.Get(), out.component, out.call);
}

bool EntryBinding::Invoke(SceneObject& self) const {
    // A named target that is gone gives null and ends in the warning below, without falling back
    // to self.
    SceneObject* o = hasTarget ? target.Get() : &self;
    const TypeInfo* type = TypeInfo::Find(component);
    if (!o || !type) {
        log::Warn("binding " + component + "." + call + ": no target or unknown component");
        return false;
    }
    Component* c = FindOfType(*o, *type);
    if (!c || !c->CallEntry(call)) {
        log::Warn("binding " + component + "." + call + ": \"" + o->name + "\" cannot take the call");
        return false;
    }
    return true;
}

}  // namespace bs
