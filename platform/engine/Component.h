#pragma once
#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bs {

class Collider;
class TypeInfo;
class World;
struct Time;

/// The per-frame and quit steps that have dispatch lists; a type is listed for a step only if it
/// overrides it. (Every component gets its first-frame step once, listed or not.)
enum Step : uint32_t {
    kStepPhysics = 1u << 0,
    kStepFrame = 1u << 1,
    kStepLate = 1u << 2,
    kStepOverlay = 1u << 3,
    kStepQuit = 1u << 4,
};

/// The base of every behaviour. All steps are optional; a disabled component or one on an
/// inactive object gets none (but OnDisable/OnDestroy).
///
/// Order: OnCreate (once, at creation — during a template copy, before the copier goes on),
/// OnEnable (each time it becomes active and enabled), OnFirstFrame (once, before its first
/// frame step), then each frame OnPhysics (per fixed step), OnTrigger, OnFrame, OnLate,
/// OnOverlay; OnDisable when switched off; OnDestroy at destruction; OnQuit at app quit.
class Component {
public:
    virtual ~Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysics() {}
    virtual void OnFrame() {}
    virtual void OnLate() {}
    virtual void OnOverlay() {}
    virtual void OnQuit() {}
    virtual void OnDestroy() {}
    /// A trigger contact began between one of this object's colliders and `other`.
    virtual void OnTrigger(Collider& other) { (void)other; }

    SceneObject& gameObject() const { return *object_; }
    World& world() const { return object_->world(); }
    const Time& time() const { return *time_; }
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, on an active object, and not destroyed.
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    /// Active, enabled, created and past its first-frame step: the frame steps call it.
    bool runnable() const { return runnable_; }

    template <class T>
    T* GetComponent() const {
        return object_->Get<T>();
    }

    /// Starts a run of the timed sequence registered under `name`; the body runs now up to its
    /// first wait. Returns false (and logs) if the type has no such sequence.
    bool StartSequence(std::string_view name);
    /// Ends every run of every sequence this component started.
    void StopAllSequences();
    /// Calls the entry point registered under `name` (animation events, buttons). False when
    /// the type has none of that name. An exception thrown by the entry is logged and ends it.
    bool CallEntry(std::string_view name);

private:
    friend class World;
    friend class SceneObject;
    friend class AssetBuilder;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    const Time* time_ = nullptr;  // the world's clocks, kept here: frame steps read them often
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool wasActive_ = false;  // last state reported by OnEnable/OnDisable
    bool destroyed_ = false;
    // Whether frame dispatch should call this component: active, enabled, started, not destroyed.
    bool runnable_ = false;
};

namespace detail {
/// Logs the exception being handled (call it inside a catch block) as one error line naming the
/// object, the component and the step or entry it came from: "Worker/AIManager.ChopTower: what".
void ReportThrow(const Component& c, std::string_view step) noexcept;
/// The same for game code reached some other way (a callback handed to a service).
void ReportThrow(std::string_view object, std::string_view component, std::string_view step) noexcept;
}  // namespace detail

template <class T>
Ref<T>::Ref(T* component)
    : object_(component ? &component->gameObject() : nullptr), component_(component) {}

}  // namespace bs

// Every component file needs the type table too.
#include "platform/engine/Reflect.h"
