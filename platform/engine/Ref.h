#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/engine/ObjectTable.h"

namespace bs {

class SceneObject;
class Component;

/// A handle to a scene object that reads empty once the object is destroyed (index + generation).
/// Destruction is applied at the end of a frame; until then the handle is live. A handle kept
/// past its world reads empty too: it carries its world's identity in its generation, as the
/// world's table is never freed and retires every slot when the world ends (ObjectTable).
template <class T = SceneObject>
class Ref;

template <>
class Ref<SceneObject> {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(SceneObject* object);
    Ref(SceneObject& object) : Ref(&object) {}

    SceneObject* Get() const;
    SceneObject* operator->() const { return Get(); }
    SceneObject& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }

private:
    const ObjectTable* table_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Here rather than out of line: handles are read many times a frame.
inline SceneObject* Ref<SceneObject>::Get() const { return table_ ? table_->Get(index_, generation_) : nullptr; }

/// A handle to a component: live while its scene object is live.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* component);
    Ref(T& component) : Ref(&component) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : object_(other.object_), component_(other.component_) {}

    T* Get() const { return object_ ? component_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    /// The handle of the component's object (empty when the component is gone).
    Ref<SceneObject> Object() const { return Get() ? object_ : Ref<SceneObject>(); }

private:
    template <class U>
    friend class Ref;
    Ref<SceneObject> object_;
    T* component_ = nullptr;
};

}  // namespace bs
