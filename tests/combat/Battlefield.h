#pragma once
// A bare battlefield on the game's own templates: a match manager in `Start`, a blue and a green
// worker (data only, their own steps idle without a level loader: soldier templates, spawn
// points, base points, cores and counts), a core for
// each team with its ground box and crystal, the four count labels and the two life bars. Soldiers
// are copied from the real templates and given their data the way a worker's base filling does.
#include <memory>
#include <string>

#include "agents/AIManager.h"
#include "combat/CornermanManager.h"
#include "combat/Rocket.h"
#include "combat/SoldierRoster.h"
#include "combat/Weapon.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"

namespace bs::test {

class Battlefield : public TestWorld {
public:
    struct Side {
        AIManager* worker = nullptr;
        SceneObject* gate = nullptr;
        SceneObject* lookAt = nullptr;
        Nexus* core = nullptr;
    };

    /// Blue's base around (0, 0, -20), green's around (0, 0, 20); both cores have life 30.
    Battlefield() {
        World& w = *world;
        manager = &w.CreateObject("Match").Add<MyGameManager>();
        manager->gameState = GameState::Start;
        manager->blueMeleeCreepText = &Label("Blue melee");
        manager->blueRangedCreepText = &Label("Blue ranged");
        manager->greenMeleeCreepText = &Label("Green melee");
        manager->greenRangedCreepText = &Label("Green ranged");
        manager->playerFillImage = &w.CreateObject("Blue bar").Add<FillImage>();
        manager->greenFillImage = &w.CreateObject("Green bar").Add<FillImage>();
        blue = MakeSide("Blue", MidMan::Player, "blueDiamond", -20, "blueMelee", "blueRanged");
        green = MakeSide("Green", MidMan::Green, "greenDiamond", 20, "greenMelee", "greenRanged");
        blue.worker->enemyBase = green.gate;
        blue.worker->enemyBaseLookAtPos = green.lookAt;
        green.worker->enemyBase = blue.gate;
        green.worker->enemyBaseLookAtPos = blue.lookAt;
        manager->blueAIManager = blue.worker;
        manager->greenAIManager = green.worker;
    }

    /// A soldier of `side`'s worker at `position`, with its data set as the base filling does.
    CornermanManager& Spawn(Side& side, CreepType type, Vec3 position) {
        AIManager& a = *side.worker;
        const bool melee = type == CreepType::Melee;
        SceneObject* o = world->Instantiate(melee ? a.meleeCreep : a.rangedCreep,
                                            melee ? a.spawnPointMelee.Get() : a.spawnPointRanged.Get());
        o->SetPosition(position);
        auto& c = *o->Get<CornermanManager>();
        c.ID = ++a.cornermenID;
        c.fightWhom = a.midMan == MidMan::Player ? FightWhom::Green : FightWhom::Blue;
        c.creepType = type;
        c.enemyBase = a.enemyBase;
        c.aIManager = &a;
        a.creeps.emplace_back(o);
        (melee ? a.meleeCount : a.rangedCount) += 1;
        return c;
    }

    /// Skips the soldier's opening pause and draws: it acts in its next frame step with the given
    /// approach offsets and turn draw.
    static void Ready(CornermanManager& c, float turn = 0, Vec3 offset = Vec3(0), Vec3 baseOffset = Vec3(0)) {
        c.calculateDelay = 1;
        c.delay = 0;
        c.attackRandomTurn = turn;
        c.setOffset = 1;
        c.xOffSet = offset.x;
        c.zOffSet = offset.z;
        c.xOffSetForBase = baseOffset.x;
        c.zOffSetForBase = baseOffset.z;
    }

    /// Keeps a soldier pausing for good, so that it stands still (as a target, say).
    static void Hold(CornermanManager& c) {
        c.calculateDelay = 1;
        c.delay = 1e9f;
    }

    /// Keeps every effect the world plays from now on.
    RecordingSink& Listen() {
        auto sink = std::make_unique<RecordingSink>();
        RecordingSink& heard = *sink;
        world->System<Audio>()->SetSink(std::move(sink));
        return heard;
    }

    SoldierRoster& roster() { return *world->System<SoldierRoster>(); }
    TextLabel& label(const char* name) { return *world->FindByName(name)->Get<TextLabel>(); }

    MyGameManager* manager = nullptr;
    Side blue, green;

private:
    TextLabel& Label(const char* name) {
        SceneObject& o = world->CreateObject(name);
        auto& animator = o.Add<Animator>();
        (void)animator;
        return o.Add<TextLabel>();
    }

    Side MakeSide(const std::string& name, MidMan team, const char* coreTag, float z, const char* meleeTemplate,
                  const char* rangedTemplate) {
        World& w = *world;
        Side s;
        SceneObject& core = w.CreateObject(name + " core");
        core.SetPosition(Vec3(0, 0, z));
        core.SetTag(coreTag);
        s.core = &core.Add<Nexus>();
        auto& box = core.Add<BoxCollider>();
        box.isTrigger = true;
        box.size = Vec3(4.8f, 0.6f, 4.8f);
        w.CreateObject("Crystal", &core);
        const float toMiddle = z < 0 ? 1.0f : -1.0f;
        s.gate = &w.CreateObject(name + " gate");
        s.gate->SetPosition(Vec3(-0.5f, 0, z + 0.55f * toMiddle));
        s.lookAt = &w.CreateObject(name + " look at");
        s.lookAt->SetPosition(Vec3(0, 0, z));
        SceneObject& worker = w.CreateObject(name + " worker");
        s.worker = &worker.Add<AIManager>();
        s.worker->midMan = team;
        s.worker->myNexus = s.core;
        s.worker->meleeCreep.name = meleeTemplate;
        s.worker->rangedCreep.name = rangedTemplate;
        s.worker->spawnPointMelee = &w.CreateObject(name + " melee spawn");
        s.worker->spawnPointMelee->SetPosition(Vec3(-2, 0, z + 3 * toMiddle));
        s.worker->spawnPointRanged = &w.CreateObject(name + " ranged spawn");
        s.worker->spawnPointRanged->SetPosition(Vec3(2, 0, z + 3 * toMiddle));
        return s;
    }
};

}  // namespace bs::test
