/*
 * Keeps one node of the scene tree: its tag, activation, parent links, transform and components.
 * Transform setters store local values and mark the cached world parts stale down the tree; the
 * world getters rebuild the part asked for, bringing the parents up to date first. World-space
 * setters convert into the parent's frame before storing. Activation flows down from parent to
 * children, while tag changes and component registration are passed on to the World.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace bs {

SceneObject::SceneObject(World& world, std::string objectName, uint64_t serial)
    : name(std::move(objectName)), world_(&world), serial_(serial) {}

// Defined here because destroying components_ needs the full Component type, which the header
// merely forward-declares.
SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string_view tag) {
    if (tag_ == tag) return;
    std::string old = std::move(tag_);
    tag_ = tag;
    // Runs after tag_ holds the new value, so the World gets both: the new tag on the object, the
    // old one as an argument.
    world_->Retag(*this, old);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root has no parent to switch it off, so it counts as having an active one.
    UpdateHierarchyActivation(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::UpdateHierarchyActivation(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged effective state means nothing below changes either. For example, switching on
    // an object under an inactive parent stops here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Index loops: an enable step may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) world_->UpdateRunnable(*components_[i]);
    // Passes the member, not `now`, so a switch made during the component loop is what the
    // children receive.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateHierarchyActivation(activeInHierarchy_);
}

SceneObject* SceneObject::child(int index) const {
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

// Each step takes the first child with a matching name and never backtracks: with two children
// named "a", "a/b" searches just the first. An empty path gives nullptr, and "a/" gives the same
// as "a".
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at == this ? nullptr : at);
}

bool SceneObject::IsDescendantOf(const SceneObject& other) const {
    for (auto* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
    // Refusing itself and its own descendants keeps the tree free of cycles, which the walks up
    // and down it rely on.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsDescendantOf(*this))) return;
    // Read before unlinking, since these values depend on the old parent. The reads also leave the
    // caches fresh, so the marking below cannot return early and reaches the children.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    MarkTransformChanged();
    if (keepWorld) {
        if (parent_) {
            // The direct writes here need no second marking: they read the parent's caches, while
            // this object's own stay stale.
            localPosition_ = Vec3(parent_->worldToLocal() * Vec4(worldPos, 1));
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            Vec3 ps = parent_->lossyScale();
            // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0
            // instead of a division by zero.
            localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                               ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    UpdateHierarchyActivation(parent_ ? parent_->activeInHierarchy_ : true);
}

// Most objects are set to where they already are most frames (a soldier standing in a fight, a
// bone holding its pose): writing the very same bits changes nothing, so the placements cached
// in and under the object stay good.
void SceneObject::SetLocalPosition(Vec3 p) {
    if (BitsEqual(p, localPosition_)) return;
    localPosition_ = p;
    MarkTransformChanged();
}
void SceneObject::SetLocalRotation(Quat q) {
    q = glm::normalize(q);
    if (BitsEqual(q, localRotation_)) return;
    localRotation_ = q;
    MarkTransformChanged();
}
void SceneObject::SetLocalScale(Vec3 s) {
    if (BitsEqual(s, localScale_)) return;
    localScale_ = s;
    MarkTransformChanged();
}

void SceneObject::MarkTransformChanged() {
    // Children of an object whose matrix and rotation are both stale are stale already: their
    // parts are only ever worked out after their parent's. An object left stale in every part
    // has not been read since its serial last went up, so it needs no new one either.
    const bool childrenFresh = !matrixStale_ || !turnStale_;
    // Example: a root whose position alone was read since its last move gets a new serial on the
    // next move, but its children are not visited.
    if (!childrenFresh && positionStale_) return;
    ++placementSerial_;
    matrixStale_ = true;
    turnStale_ = true;
    positionStale_ = true;
    inverseStale_ = true;
    if (childrenFresh)
        for (SceneObject* c : children_) c->MarkTransformChanged();
}

void SceneObject::RefreshMatrix() const {
    if (!matrixStale_) return;
    // Applied right to left: scale, then rotation, then translation.
    const Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1), localScale_);
    if (parent_) {
        parent_->RefreshMatrix();
        worldMatrix_ = parent_->worldMatrix_ * local;
    } else {
        worldMatrix_ = local;
    }
    matrixStale_ = false;
}

void SceneObject::RefreshTurn() const {
    if (!turnStale_) return;
    if (parent_) {
        parent_->RefreshTurn();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    turnStale_ = false;
}

Mat4 SceneObject::localToWorld() const {
    RefreshMatrix();
    return worldMatrix_;
}

Mat4 SceneObject::worldToLocal() const {
    RefreshMatrix();
    if (inverseStale_) {
        worldInverse_ = glm::inverse(worldMatrix_);
        inverseStale_ = false;
    }
    return worldInverse_;
}

Vec3 SceneObject::position() const {
    if (positionStale_) {
        if (parent_) {
            // The parent's matrix is enough here, so this object's own matrix is not built just to
            // learn its position.
            parent_->RefreshMatrix();
            worldPosition_ = Vec3(parent_->worldMatrix_ * Vec4(localPosition_, 1));
        } else {
            worldPosition_ = localPosition_;
        }
        positionStale_ = false;
    }
    return worldPosition_;
}

Quat SceneObject::rotation() const {
    RefreshTurn();
    return worldRotation_;
}

Vec3 SceneObject::lossyScale() const {
    RefreshTurn();
    return worldScale_;
}

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p);
}

void SceneObject::SetRotation(Quat q) {
    q = glm::normalize(q);
    q = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    if (BitsEqual(q, localRotation_)) return;
    localRotation_ = q;
    MarkTransformChanged();
}

void SceneObject::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    float len = glm::length(dir);
    // A target at the object's own position gives no direction, so the rotation is left as it was.
    if (len < 1e-6f) return;
    dir /= len;
    // Looking straight along the up axis: any up at right angles will do.
    if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f) worldUp = std::abs(dir.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    // With the default up, a target straight overhead gives dir (0, 1, 0) and a dot product of 1,
    // so the up passed here is (0, 0, 1).
    SetRotation(glm::quatLookAtLH(dir, worldUp));
}

// The delta is rotated but not scaled: (0, 0, 1) moves one world unit forward whatever the
// parent's scale.
void SceneObject::Translate(Vec3 delta) { SetPosition(position() + rotation() * delta); }

// Multiplying on the right turns about the object's own axes; the reverse order would use the
// parent's.
void SceneObject::Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * QuatFromEuler(eulerDegrees)); }

Component& SceneObject::AddComponent(const TypeInfo& type, bool runCreation) {
    std::unique_ptr<Component> c = type.create();
    // These fields are set before registration, so the World's calls below receive a component
    // that knows its object, type and clock.
    c->object_ = this;
    c->type_ = &type;
    c->time_ = &world_->time;
    // Taken before the move empties `c`. It stays valid when components_ grows, because the vector
    // moves pointers, not the components themselves.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->RegisterComponent(ref);
    if (runCreation) world_->FinishCreation(ref);
    return ref;
}

}  // namespace bs
