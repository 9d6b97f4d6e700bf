#include "platform/backends/BackendGuard.h"

#include "platform/physics/Rigidbody.h"

#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace bs {

Vec3 Rigidbody::velocity() const { return Vec3(0); }
void Rigidbody::SetVelocity(Vec3) {}
Vec3 Rigidbody::angularVelocity() const { return Vec3(0); }
void Rigidbody::SetAngularVelocity(Vec3) {}
void Rigidbody::SetKinematic(bool k) { isKinematic = k; }
void Rigidbody::SetUseGravity(bool u) { useGravity = u; }
void Rigidbody::SetConstraints(RigidbodyConstraints c) { constraints = c; }
void Rigidbody::SetMass(float m) { mass = m; }
void Rigidbody::AddForce(Vec3, ForceMode) {}
void Rigidbody::AddTorque(Vec3, ForceMode) {}
void Rigidbody::AddExplosionForce(float, Vec3, float, float, ForceMode) {}
void Rigidbody::MovePosition(Vec3 p) { gameObject().SetPosition(p); }
void Rigidbody::MoveRotation(Quat q) { gameObject().SetRotation(q); }
Vec3 Rigidbody::position() const { return gameObject().position(); }
bool Rigidbody::IsSleeping() const { return false; }
void Rigidbody::WakeUp() {}
void Rigidbody::OnEnable() {
    if (auto* ps = world().System<PhysicsSystem>()) ps->AddBody(*this);
}
void Rigidbody::OnDisable() {
    if (auto* ps = world().System<PhysicsSystem>()) ps->RemoveBody(*this);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("constraints", &Rigidbody::constraints)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag);
}

BS_REGISTER_COMPONENT(Rigidbody)

}  // namespace bs
