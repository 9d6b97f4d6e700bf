/*
 * Plays scene "1" with rendering on until a chosen moment, then writes one picture of it. MODE
 * picks the moment: "battle" waits for a rocket on its way, "win" for a little after the game is
 * won. SEED and SCRIPT are read in either mode, ADD and FROM only in battle, and OUT when the
 * picture is written. The outcome is the picture and a printed line, not an expectation.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "agents/AIManager.h"
#include "combat/CornermanManager.h"
#include "combat/Rocket.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"
namespace bs::test {
// Puts n creeps on one side by hand, each shifted up to 1 unit in x and z from the spawn point,
// and keeps the manager's ID counter, creep list, count and on-screen label in step with them.
void Add(World& w, AIManager& a, bool melee, int n, MyGameManager& m) {
    for (int i = 0; i < n; ++i) {
        SceneObject* pad = melee ? a.spawnPointMelee.Get() : a.spawnPointRanged.Get();
        SceneObject* o = w.Instantiate(melee ? a.meleeCreep : a.rangedCreep, pad);
        o->SetPosition(pad->position() + Vec3(w.random.Range(-1.f, 1.f), 0, w.random.Range(-1.f, 1.f)));
        auto& s = *o->Get<CornermanManager>();
        s.ID = ++a.cornermenID;
        s.fightWhom = a.midMan == MidMan::Player ? FightWhom::Green : FightWhom::Blue;
        s.creepType = melee ? CreepType::Melee : CreepType::Ranged;
        s.enemyBase = a.enemyBase;
        s.aIManager = &a;
        a.creeps.emplace_back(o);
        // A reference, so the increment changes the manager's own total, which the label then
        // shows.
        int& count = melee ? a.meleeCount : a.rangedCount;
        ++count;
        bool blue = a.midMan == MidMan::Player;
        auto& label = melee ? (blue ? m.blueMeleeCreepText : m.greenMeleeCreepText) : (blue ? m.blueRangedCreepText : m.greenRangedCreepText);
        if (label) label->text = std::to_string(count);
    }
}
TEST(Scratch, Shots) {
    // The final 0 keeps a driver that is already set; offscreen is only the default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string mode = std::getenv("MODE");
    TempDir d;
    WorldConfig c; c.headless = false; c.seed = std::atoi(std::getenv("SEED")); c.dataDir = d.path();
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    c.inputScript = std::getenv("SCRIPT");
    World w(c);
    w.LoadSceneNow("1");
    auto* m = w.FindFirst<MyGameManager>();
    Renderer& r = *w.System<Renderer>();
    bool added = false;
    int after = -1;
    // At 1/60 s a frame this gives up after 120 s of game time.
    for (int f = 0; f < 60 * 120; ++f) {
        const double t = w.time.time;
        if (mode == "battle" && !added && t >= std::atof(std::getenv("ADD"))) {
            Add(w, *m->blueAIManager, true, 3, *m);
            Add(w, *m->blueAIManager, false, 2, *m);
            added = true;
        }
        if (mode == "win" && !added && t >= 2) {
            Add(w, *m->blueAIManager, true, 9, *m);
            Add(w, *m->blueAIManager, false, 6, *m);
            added = true;
        }
        bool shoot = false;
        if (mode == "battle" && added && t >= std::atof(std::getenv("FROM"))) {
            for (auto* o : w.objects()) {
                auto* rk = o->Get<Rocket>();
                if (!rk || !rk->rocket || !rk->target || rk->summon != 1) continue;
                auto* mr = rk->rocket->Get<MeshRenderer>();
                // The rocket must be drawn and still more than 1.2 units from its target.
                if (mr && mr->enabled() && glm::length(rk->rocket->position() - rk->target->position()) > 1.2f) shoot = true;
            }
        }
        // Negative means not won yet. The count drops in the same pass that sets it, so it reaches
        // 0 after 44 more frames, about 0.73 s.
        if (mode == "win" && m->gameState == GameState::Win && after < 0) after = 45;
        if (after > 0) --after;
        if (shoot || after == 0) {
            // The capture is asked for before the frame it records and written after it.
            r.CaptureNextFrame();
            w.Frame(1.0f / 60);
            r.WriteCapturedPng(std::getenv("OUT"));
            std::printf("captured at %.2f\n", w.time.time);
            return;
        }
        w.Frame(1.0f / 60);
    }
    std::printf("nothing\n");
}
}
