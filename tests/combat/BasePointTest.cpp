// On the shipped levels, a soldier that marches on the enemy base and attacks at its base point
// hits the core: a melee soldier with its blade, a ranged one with its projectiles, from every
// corner of the patch its base point is drawn from.
#include <gtest/gtest.h>

#include <string>

#include "match/GameNames.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

struct Side {
    const char* name;
    bool blueAttacks;
};

class ShippedBasePoint : public ::testing::TestWithParam<int> {};

TEST_P(ShippedBasePoint, MeleeAndRangedAttackersHitTheCoreFromEveryCornerOfTheirPatch) {
    TestWorld w;
    w->settings.SetInt(names::kLevelKey, GetParam());
    ASSERT_TRUE(w->LoadSceneNow("1"));
    MyGameManager* m = w->FindFirst<MyGameManager>();
    ASSERT_TRUE(m && m->blueAIManager && m->greenAIManager);
    // The workers stay out of it; the soldiers read their data only.
    for (AIManager* a : {m->blueAIManager.Get(), m->greenAIManager.Get()}) a->SetEnabled(false);
    m->gameState = GameState::Start;

    const Vec3 corners[] = {Vec3(0, 0, -1), Vec3(0, 0, 1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(0.5f, 0, 0)};
    for (Side side : {Side{"blue attacks green", true}, Side{"green attacks blue", false}}) {
        AIManager& attacker = side.blueAttacks ? *m->blueAIManager : *m->greenAIManager;
        AIManager& defender = side.blueAttacks ? *m->greenAIManager : *m->blueAIManager;
        Nexus& core = *defender.myNexus;
        for (CreepType type : {CreepType::Melee, CreepType::Ranged}) {
            for (Vec3 corner : corners) {
                SCOPED_TRACE(testing::Message() << side.name << ", " << EnumName(type) << ", base offset "
                                                << corner.x << "," << corner.z);
                core.life = 30;
                const bool melee = type == CreepType::Melee;
                SceneObject* pad = melee ? attacker.spawnPointMelee.Get() : attacker.spawnPointRanged.Get();
                SceneObject* o = w->Instantiate(melee ? attacker.meleeCreep : attacker.rangedCreep, pad);
                ASSERT_TRUE(o);
                auto& s = *o->Get<CornermanManager>();
                s.ID = 1;
                s.creepType = type;
                s.enemyBase = attacker.enemyBase;
                s.aIManager = &attacker;
                // Comes from its own pad's side, 6 units out, with the chosen base offset.
                const Vec3 gate = attacker.enemyBase->position();
                const Vec3 point(gate.x + corner.x, 0, gate.z + corner.z);
                const Vec3 from = pad->position() - point;
                o->SetPosition(point + glm::normalize(Vec3(from.x, 0, from.z)) * 6.0f);
                Battlefield::Ready(s, 0, Vec3(0), corner);
                s.reset = 1;  // no fresh draws on setting off
                Ref<> soldier(*o);
                w.Frames(60 * 5);
                EXPECT_FALSE(s.goToBase) << "arrived";
                EXPECT_LE(core.life, melee ? 27.0f : 24.0f);
                w->Destroy(*o);
                w.Frames(1);
                ASSERT_FALSE(soldier);
                w.Frames(120);  // let a last projectile's delay run out
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedBasePoint, ::testing::Values(1, 2),
                         [](const auto& testCase) { return "Level" + std::to_string(testCase.param); });

}  // namespace
}  // namespace bs::test
