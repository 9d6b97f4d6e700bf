// A round played to its end on the shipped game: soldiers spend a core, the outcome shows, the
// level number is stored, and the reloaded scene plays the stored level and waits for a touch.
#include <gtest/gtest.h>

#include <string>

#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/Level.h"
#include "platform/render/Camera.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

struct RoundCase {
    const char* name;
    int level;
    bool blueAttacks;  // blue soldiers spend the green core; else green ones the blue core
    GameState outcome;
    const char* text;
    int stored;  // the level number saved, and loaded by the reload
};

const RoundCase kRounds[] = {
    {"a win in level 1", 1, true, GameState::Win, "VICTORY!", 2},
    {"a win in level 2", 2, true, GameState::Win, "VICTORY!", 1},
    {"a loss in level 2", 2, false, GameState::Lose, "FAILED!", 2},
};

TEST(RoundEnd, ASpentCoreShowsTheOutcomeStoresTheLevelAndReloadsIt) {
    for (const RoundCase& c : kRounds) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w->settings.SetInt(names::kLevelKey, c.level);
        ASSERT_TRUE(w->LoadSceneNow("1"));
        GameManager* loader = w->FindFirst<GameManager>();
        MyGameManager* m = w->FindFirst<MyGameManager>();
        ASSERT_TRUE(loader && m);
        m->gameState = GameState::Start;
        m->gameStarted = 1;
        AIManager& attacker = c.blueAttacks ? *m->blueAIManager : *m->greenAIManager;
        AIManager& defender = c.blueAttacks ? *m->greenAIManager : *m->blueAIManager;
        // The defending computer worker stays home; the player's worker must keep its step, as it
        // carries the outcome to the loader.
        if (defender.midMan != MidMan::Player) defender.SetEnabled(false);
        for (int i = 0; i < 6; ++i) {
            const bool melee = i % 3 != 2;
            SceneObject* pad = melee ? attacker.spawnPointMelee.Get() : attacker.spawnPointRanged.Get();
            SceneObject* o = w->Instantiate(melee ? attacker.meleeCreep : attacker.rangedCreep, pad);
            ASSERT_TRUE(o);
            o->SetPosition(pad->position() + Vec3(0.3f * i, 0, 0));
            auto& s = *o->Get<CornermanManager>();
            s.ID = ++attacker.cornermenID;
            s.creepType = melee ? CreepType::Melee : CreepType::Ranged;
            s.enemyBase = attacker.enemyBase;
            s.aIManager = &attacker;
            attacker.creeps.emplace_back(o);
        }
        int frames = 0;
        while (m->gameState == GameState::Start && frames < 60 * 60) {
            w.Frames(1);
            ++frames;
        }
        ASSERT_EQ(m->gameState, c.outcome) << "after " << frames / 60.0 << " s";
        EXPECT_LE(defender.myNexus->life, 0);
        w.Frames(2);
        ASSERT_TRUE(loader->endText);
        EXPECT_TRUE(loader->endText->gameObject().activeInHierarchy());
        EXPECT_EQ(loader->endText->text, c.text);
        Camera* endCam = c.outcome == GameState::Win ? m->PlayerCamera.Get() : m->AICamera.Get();
        ASSERT_TRUE(endCam);
        EXPECT_TRUE(endCam->enabled());
        EXPECT_FALSE(loader->mainCamera->gameObject().activeSelf());
        EXPECT_EQ(w->settings.GetInt(names::kLevelKey, 0), c.stored);

        // Three seconds later the scene comes back with the stored level, waiting for a touch.
        const int loads = w->sceneLoads();
        w.Frames(60 * 3 - 10);
        EXPECT_EQ(w->sceneLoads(), loads);
        w.Frames(20);
        ASSERT_EQ(w->sceneLoads(), loads + 1);
        GameManager* again = w->FindFirst<GameManager>();
        ASSERT_TRUE(again && again->level);
        EXPECT_EQ(again->currentLevel, c.stored);
        EXPECT_EQ(again->level->name, "Level " + std::to_string(c.stored));
        MyGameManager* next = again->LevelManager();
        ASSERT_TRUE(next);
        w.Frames(60);
        EXPECT_EQ(next->gameState, GameState::None);
        EXPECT_TRUE(next->ready);
    }
}

}  // namespace
}  // namespace bs::test
