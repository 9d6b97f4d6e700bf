#include "platform/backends/BackendGuard.h"

#include "platform/physics/PhysicsSystem.h"

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace bs {

struct PhysicsSystem::Impl {
    int generation = 1;
};

std::unique_ptr<PhysicsSystem> PhysicsSystem::Make(World& world, const WorldConfig&) {
    return std::make_unique<PhysicsSystem>(world);
}
PhysicsSystem::PhysicsSystem(World& world) : Subsystem(world), impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;
void PhysicsSystem::FixedStep(float) {}
void PhysicsSystem::SceneCleared() { ++impl_->generation; }
void PhysicsSystem::Shutdown() {}
bool PhysicsSystem::Raycast(Vec3, Vec3, float, RaycastHit&) const { return false; }
void PhysicsSystem::OverlapSphere(Vec3, float, std::vector<Collider*>& out) const { out.clear(); }
int PhysicsSystem::worldGeneration() const { return impl_->generation; }
int PhysicsSystem::bodyCount() const { return 0; }
int PhysicsSystem::collisionObjectCount() const { return 0; }
void PhysicsSystem::AddCollider(Collider&) {}
void PhysicsSystem::RemoveCollider(Collider&) {}
void PhysicsSystem::RefreshCollider(Collider&) {}
Rigidbody* PhysicsSystem::AttachedBody(const Collider&) const { return nullptr; }
void PhysicsSystem::AddBody(Rigidbody&) {}
void PhysicsSystem::RemoveBody(Rigidbody&) {}

BS_REGISTER_SUBSYSTEM(PhysicsSystem, 0)

}  // namespace bs
