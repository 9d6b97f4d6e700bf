#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bs {

class Component;
class TypeInfo;
class World;
template <class T>
const TypeInfo& TypeOf();

/// The tag of an object that has none.
inline constexpr std::string_view kUntagged = "Untagged";

/// A node of the scene: name, tag, activation, a transform and its components. Created and
/// destroyed only through the World.
// Aligned to a cache line, so that the cached world position, rotation and scale at its front
// share one line.
class alignas(64) SceneObject {
    // World placement, kept until this object or one above it changes: objects are asked where
    // they are many times a frame (physics, animation, navigation) and move far less often.
    // Computed exactly as the uncached chain of parents would, so cached or not gives the same bits.
    // First in the object, as a pass over many objects reads little else of each.
    // Three parts, each with its own mark, as each is often wanted without the others: the
    // rotation and scale (a chain of products up the parents), the matrix (a chain of matrix
    // products, the dear one), and the position (the parent's matrix applied to the local
    // position, or the local position itself at the root). An object whose rotation and scale
    // and matrix are both stale has every part stale in the objects under it.
    mutable bool matrixStale_ = true;
    mutable bool turnStale_ = true;
    mutable bool positionStale_ = true;
    uint32_t placementSerial_ = 0;
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable Mat4 worldMatrix_{1};

public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;

    World& world() const { return *world_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(this); }
    /// Creation serial: objects made earlier have smaller numbers.
    uint64_t serial() const { return serial_; }
    /// True once Destroy has queued this object (a delayed Destroy queues it when its delay has
    /// passed); it stays live until the end of that frame. Objects under it are not marked: they
    /// go with it then.
    bool destroyQueued() const { return destroyQueued_; }

    // --- tag
    const std::string& tag() const { return tag_; }
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // --- activation
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; enable/disable steps run for every component whose
    /// effective state changes, in this object and below it.
    void SetActive(bool active);

    // --- hierarchy
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* child(int index) const;
    /// Finds a direct child by name, or a descendant by a "a/b/c" path.
    SceneObject* Find(std::string_view path) const;
    /// Re-parents (nullptr = scene root). With keepWorld the world placement is kept.
    void SetParent(SceneObject* newParent, bool keepWorld = true);
    bool IsDescendantOf(const SceneObject& other) const;

    // --- transform (local)
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);

    // --- transform (world)
    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring any shear from rotated non-uniform parents.
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    /// Goes up whenever the world position, rotation or scale may have changed since any of
    /// them was last read (a move of this object or of one above it, a new parent): the same
    /// number as when they were read says they are still what was read.
    uint32_t placementSerial() const { return placementSerial_; }
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    /// Turns the object so that its forward (+z) axis points at `target`.
    void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));
    /// Moves by `delta` given in the object's own frame.
    void Translate(Vec3 delta);
    void TranslateWorld(Vec3 delta) { SetPosition(position() + delta); }
    /// Turns by Euler angles (degrees) about the object's own axes.
    void Rotate(Vec3 eulerDegrees);

    // --- components
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// The first component of kind T (or derived from it), or nullptr.
    template <class T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// Every component of kind T on this object.
    template <class T>
    void GetAll(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// The first T on this object or any descendant (active or not).
    template <class T>
    T* GetInChildren() const {
        if (auto* t = Get<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->GetInChildren<T>()) return t;
        return nullptr;
    }
    /// Adds a component; its creation step runs now, then its enable step if the object is active.
    template <class T>
    T& Add() {
        return static_cast<T&>(AddComponent(TypeOf<T>(), true));
    }
    /// Adds a component of a registered type (data files).
    Component& AddComponent(const TypeInfo& type, bool runCreation);

private:
    friend class World;
    friend class ObjectTable;
    friend class Component;
    friend class Ref<SceneObject>;
    SceneObject(World& world, std::string name, uint64_t serial);
    void UpdateHierarchyActivation(bool parentActive);
    /// This object's world placement and everything under it must be worked out again.
    void MarkTransformChanged();
    /// Bring the cached world matrix, or rotation and scale, up to date (the parent's first).
    void RefreshMatrix() const;
    void RefreshTurn() const;

    World* world_;
    uint64_t serial_;
    uint32_t slot_ = 0;
    std::string tag_{kUntagged};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    bool tornDown_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    // The inverse of worldMatrix_, for placing children by world coordinates; worked out when
    // first asked for after worldMatrix_ changed.
    mutable bool inverseStale_ = true;
    mutable Mat4 worldInverse_{1};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace bs
