// Blows, deaths, reloads and projectiles between soldiers.
#include <gtest/gtest.h>

#include <vector>

#include "match/GameNames.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

// Two melee soldiers side by side, blue engaged with green and allowed to strike.
struct Duel {
    Battlefield f;
    CornermanManager& blue = f.Spawn(f.blue, CreepType::Melee, Vec3(0));
    CornermanManager& green = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 1));
    Duel() {
        Battlefield::Ready(blue, 10);
        Battlefield::Hold(green);
        f.Frames(1);
    }
};

TEST(Blows, AOneLifeTargetDiesOfOneBlowAndTheKillerTurnsToTheNext) {
    Duel d;
    CornermanManager& next = d.f.Spawn(d.f.green, CreepType::Ranged, Vec3(0, 0, 6));
    Battlefield::Hold(next);
    d.f.green.worker->meleeCount = 1;
    d.green.life = 1;
    d.f.Frames(1);
    ASSERT_EQ(d.blue.target.Get(), &d.green.gameObject());
    Ref<> gone(d.green.gameObject());

    d.blue.Hit();
    EXPECT_EQ(d.green.life, 0);
    EXPECT_EQ(d.blue.target.Get(), nullptr);
    EXPECT_EQ(d.f.green.worker->meleeCount, 0);
    EXPECT_EQ(d.f.label("Green melee").text, "0");
    ASSERT_EQ(d.f.green.worker->creeps.size(), 1u);
    EXPECT_EQ(d.f.green.worker->creeps[0].Get(), &next.gameObject());

    d.f.Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(d.blue.target.Get(), &next.gameObject());
}

TEST(Blows, ABlowLetsTheStruckAndEveryoneEngagedWithTheStrikerStrikeBack) {
    Duel d;
    CornermanManager& other = d.f.Spawn(d.f.green, CreepType::Melee, Vec3(1, 0, 0));
    Battlefield::Ready(other, -10);  // loses the draw against blue
    d.f.Frames(1);
    ASSERT_TRUE(other.attackRange);
    ASSERT_FALSE(other.canAttack);
    d.blue.Hit();
    EXPECT_EQ(d.green.life, 2);
    EXPECT_TRUE(d.green.canAttack);
    EXPECT_TRUE(other.canAttack);
}

TEST(Blows, TwoBlowsInOneFrameKillOnce) {
    Duel d;
    CornermanManager& second = d.f.Spawn(d.f.blue, CreepType::Melee, Vec3(1, 0, 1));
    Battlefield::Ready(second, 20);
    d.f.Frames(1);
    d.f.green.worker->meleeCount = 2;  // the victim and one more
    d.green.life = 1;
    ASSERT_EQ(second.target.Get(), &d.green.gameObject());

    d.blue.Hit();
    d.green.life = 0;  // still found by the second striker's handle until the frame ends
    second.Hit();
    EXPECT_EQ(d.f.green.worker->meleeCount, 1);
    EXPECT_EQ(d.f.label("Green melee").text, "1");
    EXPECT_TRUE(d.f.green.worker->creeps.empty());
    EXPECT_EQ(second.target.Get(), nullptr) << "the late striker looks for another target too";
    EXPECT_TRUE(d.green.dead());
}

TEST(Blows, CountsNeverDropBelowZero) {
    Duel d;
    d.green.life = 1;
    d.f.green.worker->meleeCount = 0;
    d.blue.Hit();
    EXPECT_EQ(d.f.green.worker->meleeCount, 0);
    EXPECT_EQ(d.f.label("Green melee").text, "0");
}

TEST(Blows, HitWithoutALiveTargetDoesNothing) {
    Duel d;
    d.blue.target = nullptr;
    d.blue.Hit();
    EXPECT_EQ(d.green.life, 3);
}

// The reload: 2 s of real time, a second start during the wait ends at once, a third starts a
// wait of its own; the time scale does not stretch it.
TEST(Reload, ShootMTwiceOrThriceDuringAWaitAndAtTimeScaleZero) {
    struct Case {
        const char* name;
        int calls;  // ShootM calls, 0.5 s apart
        float timeScale;
        std::vector<double> clears;  // real seconds after the first call at which shoot is cleared
    };
    const Case cases[] = {
        {"once", 1, 1, {2.0}},
        {"twice: the second ends at once", 2, 1, {2.0}},
        {"three times: the third waits from its own start", 3, 1, {2.0, 3.0}},
        {"once, time scale 0", 1, 0, {2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battlefield f;
        CornermanManager& s = f.Spawn(f.blue, CreepType::Ranged, Vec3(0));
        Battlefield::Hold(s);
        f.world->time.timeScale = c.timeScale;
        std::vector<double> clears;
        int calls = 0;
        for (int frame = 0; frame < 60 * 5; ++frame) {
            const double t = frame / 60.0;
            if (calls < c.calls && t >= calls * 0.5 - 1e-9) {
                s.ShootM();
                ++calls;
            }
            s.shoot = 1;  // fired again at once, so that every later clear shows
            f.Frames(1);
            if (s.shoot == 0) clears.push_back(t + 1 / 60.0);
        }
        ASSERT_EQ(clears.size(), c.clears.size());
        for (size_t i = 0; i < clears.size(); ++i) EXPECT_NEAR(clears[i], c.clears[i], 0.02) << i;
    }
}

TEST(Projectiles, AShotFliesHitsForThreeAndReloads) {
    Battlefield f;
    CornermanManager& shooter = f.Spawn(f.blue, CreepType::Ranged, Vec3(0));
    CornermanManager& victim = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 3));
    f.green.worker->meleeCount = 1;
    Battlefield::Ready(shooter, 10);
    Battlefield::Hold(victim);
    Ref<CornermanManager> alive(&victim);
    f.Frames(1);
    ASSERT_EQ(shooter.shoot, 1);
    ASSERT_TRUE(shooter.rocket->shoot);
    f.Frames(1);  // the launcher fires
    ASSERT_TRUE(shooter.rocket->rocket);
    EXPECT_EQ(shooter.rocket->summon, 1);
    f.Frames(20);  // 3 units at 20 per second
    EXPECT_FALSE(alive) << "one hit killed it";
    EXPECT_EQ(shooter.rocket->summon, 2);
    EXPECT_EQ(f.green.worker->meleeCount, 0);
    f.Frames(1);
    EXPECT_FALSE(shooter.rocket->rocket);
    EXPECT_EQ(shooter.shoot, 1) << "reloading";
    f.Frames(125);
    EXPECT_EQ(shooter.shoot, 0);
}

// What the soldiers' fighting sounds like: a blow, a shot leaving, a shot arriving.
TEST(Blows, ABlowAShotAndItsArrivalEachPlayTheirEffect) {
    Duel d;
    RecordingSink* heard = &d.f.Listen();
    d.blue.Hit();
    EXPECT_EQ(heard->Count(Sound::MeleeHit), 1);

    Battlefield f;
    CornermanManager& shooter = f.Spawn(f.blue, CreepType::Ranged, Vec3(0));
    CornermanManager& victim = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 3));
    Battlefield::Ready(shooter, 10);
    Battlefield::Hold(victim);
    heard = &f.Listen();
    f.Frames(2);  // aimed, then fired
    EXPECT_EQ(heard->Count(Sound::RocketShot), 1);
    EXPECT_EQ(heard->Count(Sound::RocketHit), 0);
    f.Frames(20);
    EXPECT_EQ(heard->Count(Sound::RocketShot), 1);
    EXPECT_EQ(heard->Count(Sound::RocketHit), 1);
    EXPECT_EQ(heard->Count(Sound::MeleeHit), 0);
}

TEST(Projectiles, ATargetThatDiesInFlightDropsTheShotAndTheShooterFiresAgain) {
    Battlefield f;
    CornermanManager& shooter = f.Spawn(f.blue, CreepType::Ranged, Vec3(0));
    CornermanManager& victim = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 3));
    CornermanManager& next = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 3.2f));
    Battlefield::Ready(shooter, 10);
    Battlefield::Hold(victim);
    Battlefield::Hold(next);
    Ref<CornermanManager> nextAlive(&next);
    f.Frames(3);
    Ref<> shot = shooter.rocket->rocket;
    ASSERT_TRUE(shot);
    // Someone else kills the target while the projectile flies.
    CornermanManager& killer = f.Spawn(f.blue, CreepType::Melee, Vec3(0, 0, 4));
    killer.target = &victim.gameObject();
    victim.life = 1;
    killer.Hit();
    f.Frames(2);
    EXPECT_FALSE(shot);
    EXPECT_EQ(next.life, 3);
    EXPECT_EQ(shooter.shoot, 1);
    f.Frames(60 * 2 + 30);
    EXPECT_FALSE(nextAlive) << "fired again after the reload, and killed the next one";
}

TEST(Projectiles, ALauncherDisarmedMidFlightLosesTheShotAndReloads) {
    Battlefield f;
    CornermanManager& shooter = f.Spawn(f.blue, CreepType::Ranged, Vec3(0));
    CornermanManager& victim = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 3.3f));
    Battlefield::Ready(shooter, 10);
    Battlefield::Hold(victim);
    Ref<CornermanManager> alive(&victim);
    f.Frames(3);
    Ref<> shot = shooter.rocket->rocket;
    ASSERT_TRUE(shot);
    // The target steps out of reach before the projectile lands: the shooter walks after it.
    victim.gameObject().SetPosition(Vec3(0, 0, 8));
    f.Frames(2);
    EXPECT_FALSE(shooter.rocket->shoot);
    EXPECT_FALSE(shot) << "the projectile is taken away";
    EXPECT_EQ(victim.life, 3);
    // Back in reach it waits out the reload (2 s from the disarming), then fires again.
    f.Frames(100);
    EXPECT_TRUE(shooter.attackRange);
    EXPECT_EQ(shooter.shoot, 1);
    EXPECT_EQ(victim.life, 3);
    f.Frames(60 * 2);
    EXPECT_FALSE(alive);
}

TEST(Projectiles, OneProjectileKillsAOneToThreeLifeTarget) {
    for (int life : {1, 2, 3}) {
        SCOPED_TRACE(life);
        Battlefield f;
        CornermanManager& shooter = f.Spawn(f.green, CreepType::Ranged, Vec3(0, 0, 3));
        CornermanManager& victim = f.Spawn(f.blue, CreepType::Ranged, Vec3(0));
        f.blue.worker->rangedCount = 2;
        victim.life = life;
        Battlefield::Ready(shooter, 10);
        Battlefield::Hold(victim);
        Ref<CornermanManager> alive(&victim);
        f.Frames(30);
        EXPECT_FALSE(alive);
        EXPECT_EQ(f.blue.worker->rangedCount, 1);
        EXPECT_EQ(f.label("Blue ranged").text, "1");
    }
}

}  // namespace
}  // namespace bs::test
