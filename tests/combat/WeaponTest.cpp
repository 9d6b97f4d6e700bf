// A weapon's contact with a base core: damage, the life bar, the core-hit effect, the end of the
// round.
#include <gtest/gtest.h>

#include "match/GameNames.h"
#include "platform/render/MeshRenderer.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

Weapon& BladeOf(CornermanManager& s) { return *s.gameObject().Find("Weapon/Blade")->Get<Weapon>(); }

// A projectile of `shooter`'s team as its launcher makes it, parked at `at`.
Weapon& ProjectileOf(Battlefield& f, CornermanManager& shooter, Vec3 at) {
    SceneObject* p = f.world->Instantiate(shooter.rocket->rocketPrefab);
    p->SetPosition(at);
    Weapon& w = *p->Get<Weapon>();
    w.cornerman = &shooter;
    w.rocket = shooter.rocket;
    return w;
}

Collider& TriggerOf(Nexus& core) { return *core.GetComponent<BoxCollider>(); }

struct ContactCase {
    const char* name;
    bool blueWeapon;     // else green
    CreepType kind;      // Ranged: a projectile, else a blade
    bool struckBlue;     // the blue core is touched, else the green one
    float lifeBefore, baseLife;
    GameState stateBefore;
    float lifeAfter;
    GameState stateAfter;
    float fill;          // of the struck side's bar; -1: untouched
    bool crystalGoes;
};

const ContactCase kContacts[] = {
    {"a blade takes 1", true, CreepType::Melee, false, 30, 60, GameState::Start, 29, GameState::Start, 29 / 60.f, false},
    {"a projectile takes 3", true, CreepType::Ranged, false, 30, 60, GameState::Start, 27, GameState::Start, 27 / 60.f, false},
    {"a projectile from 2 to -1 wins", true, CreepType::Ranged, false, 2, 60, GameState::Start, -1, GameState::Win, 0, true},
    {"a green blade spends the blue core", false, CreepType::Melee, true, 1, 60, GameState::Start, 0, GameState::Lose, 0, true},
    {"a blue weapon on the blue core does nothing", true, CreepType::Melee, true, 30, 60, GameState::Start, 30, GameState::Start, -1, false},
    {"a spent core takes no more, and the outcome stands", true, CreepType::Melee, false, 0, 60, GameState::Lose, 0, GameState::Lose, 0, true},
    {"a core without full life shows an empty bar", true, CreepType::Melee, false, 30, 0, GameState::Start, 29, GameState::Start, 0, false},
};

TEST(WeaponContact, DamagesTheEnemyCoreAndDecidesTheRoundOnce) {
    for (const ContactCase& c : kContacts) {
        SCOPED_TRACE(c.name);
        Battlefield f;
        Battlefield::Side& own = c.blueWeapon ? f.blue : f.green;
        Battlefield::Side& struckSide = c.struckBlue ? f.blue : f.green;
        CornermanManager& soldier = f.Spawn(own, c.kind, Vec3(30, 0, 0));
        Battlefield::Hold(soldier);
        soldier.goToBase = true;
        Nexus& core = *struckSide.core;
        core.life = c.lifeBefore;
        core.baseLife = c.baseLife;
        f.manager->gameState = c.stateBefore;
        FillImage& bar = c.struckBlue ? *f.manager->playerFillImage : *f.manager->greenFillImage;
        bar.fillAmount = -1;
        Ref<> crystal(core.gameObject().child(0));
        Weapon& weapon = c.kind == CreepType::Ranged ? ProjectileOf(f, soldier, Vec3(30, 5, 0)) : BladeOf(soldier);
        Ref<> weaponObject(weapon.gameObject());
        RecordingSink& heard = f.Listen();

        weapon.OnTrigger(TriggerOf(core));
        EXPECT_FLOAT_EQ(core.life, c.lifeAfter);
        EXPECT_EQ(f.manager->gameState, c.stateAfter);
        EXPECT_FLOAT_EQ(bar.fillAmount, c.fill);
        const bool touched = c.fill >= 0;
        EXPECT_EQ(core.isAttacked, touched && c.lifeBefore > 0);
        // Only a hit that takes life sounds: not a friendly touch, not a core already spent.
        EXPECT_EQ(heard.Count(Sound::CoreHit), touched && c.lifeBefore > 0 ? 1 : 0);
        EXPECT_EQ(heard.played.size(), static_cast<size_t>(heard.Count(Sound::CoreHit)));
        EXPECT_EQ(soldier.goToBase, !(touched && c.lifeAfter <= 0));
        if (c.kind == CreepType::Ranged && touched) {
            // Its delay hid it at once; a spending hit also removes it with the frame.
            EXPECT_FALSE(weapon.GetComponent<MeshRenderer>()->enabled());
        }
        f.Frames(1);
        EXPECT_EQ(!crystal, c.crystalGoes);
        if (c.kind == CreepType::Ranged) {
            EXPECT_EQ(!weaponObject, c.lifeAfter <= 0 && touched);
        }
    }
}

TEST(WeaponContact, BothCoresSpentInOneFrameTheFirstDecides) {
    for (bool blueFirst : {true, false}) {
        SCOPED_TRACE(blueFirst ? "the green core goes first" : "the blue core goes first");
        Battlefield f;
        CornermanManager& b = f.Spawn(f.blue, CreepType::Melee, Vec3(30, 0, 0));
        CornermanManager& g = f.Spawn(f.green, CreepType::Melee, Vec3(-30, 0, 0));
        Battlefield::Hold(b);
        Battlefield::Hold(g);
        f.blue.core->life = 1;
        f.green.core->life = 1;
        auto blueStrikes = [&] { BladeOf(b).OnTrigger(TriggerOf(*f.green.core)); };
        auto greenStrikes = [&] { BladeOf(g).OnTrigger(TriggerOf(*f.blue.core)); };
        if (blueFirst) {
            blueStrikes();
            greenStrikes();
        } else {
            greenStrikes();
            blueStrikes();
        }
        EXPECT_EQ(f.manager->gameState, blueFirst ? GameState::Win : GameState::Lose);
        // A later blow on the first core changes nothing either.
        blueStrikes();
        greenStrikes();
        EXPECT_EQ(f.manager->gameState, blueFirst ? GameState::Win : GameState::Lose);
    }
}

TEST(WeaponContact, ABaseShotsDelayLetsTheSoldierFireAgainAfterOneAndAHalfSeconds) {
    Battlefield f;
    CornermanManager& s = f.Spawn(f.blue, CreepType::Ranged, Vec3(30, 0, 0));
    Battlefield::Hold(s);
    s.shoot = 1;
    Weapon& w = ProjectileOf(f, s, Vec3(30, 5, 0));
    Ref<> shot(w.gameObject());
    w.OnTrigger(TriggerOf(*f.green.core));
    EXPECT_FLOAT_EQ(f.green.core->life, 27);
    f.Frames(88);  // 1.47 s
    EXPECT_EQ(s.shoot, 1);
    EXPECT_TRUE(shot);
    f.Frames(4);
    EXPECT_EQ(s.shoot, 0);
    EXPECT_FALSE(shot);
}

// Real contacts through the physics: a blade carried into the core's box counts once, staying
// inside counts nothing, leaving and coming back counts again.
TEST(WeaponContact, BladeContactsCountOncePerEntry) {
    Battlefield f;
    CornermanManager& s = f.Spawn(f.blue, CreepType::Melee, Vec3(10, 0, 20));
    Battlefield::Hold(s);
    SceneObject& body = s.gameObject();
    f.Frames(3);
    auto moveTo = [&](float x) {
        body.SetPosition(Vec3(x, 0, 20));
        f.Frames(2);
    };
    const float start = f.green.core->life;
    RecordingSink& heard = f.Listen();
    moveTo(1);  // beside the core, standing
    EXPECT_FLOAT_EQ(f.green.core->life, start) << "the blade at rest is above the box";
    body.SetPosition(Vec3(1, -0.6f, 20));  // ducks the blade into the box
    f.Frames(2);
    EXPECT_FLOAT_EQ(f.green.core->life, start - 1);
    f.Frames(30);
    EXPECT_FLOAT_EQ(f.green.core->life, start - 1) << "staying inside counts nothing";
    EXPECT_EQ(heard.Count(Sound::CoreHit), 1);
    body.SetPosition(Vec3(1, 0, 20));
    f.Frames(2);
    body.SetPosition(Vec3(1, -0.6f, 20));
    f.Frames(2);
    EXPECT_FLOAT_EQ(f.green.core->life, start - 2);
    EXPECT_EQ(heard.Count(Sound::CoreHit), 2);
}

}  // namespace
}  // namespace bs::test
