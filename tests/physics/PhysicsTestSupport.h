#pragma once
// Small scene builders for the physics tests: every world steps exactly one 0.02 s physics step
// per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace bs::test {

inline constexpr float kStep = 0.02f;

/// Notes every trigger contact its object hears of, by the other collider's object name.
class TriggerLog : public Component {
  public:
    std::vector<std::string> others;
    void OnTrigger(Collider& other) override { others.push_back(other.gameObject().name); }
};

class PhysicsTest : public ::testing::Test {
  protected:
    TestWorld w;

    PhysicsSystem& physics() { return *w->System<PhysicsSystem>(); }
    void Steps(int n) { w.Frames(n, kStep); }

    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1)) {
        SceneObject& o = w->CreateObject(name);
        o.SetPosition(position);
        o.SetLocalScale(size);
        o.Add<BoxCollider>();
        return o;
    }
    SceneObject& Ground() { return Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }
    Rigidbody& Body(SceneObject& o, bool kinematic = false) {
        auto& rb = o.Add<Rigidbody>();
        rb.SetKinematic(kinematic);
        return rb;
    }
};

}  // namespace bs::test
