#pragma once
// The projectile launcher of a ranged soldier: armed by the soldier's frame step, it copies the
// projectile template and flies the copy straight at the target.
#include "platform/engine/Component.h"

namespace bs {

class CornermanManager;

class Rocket : public Component {
public:
    /// The soldier who owns the launcher.
    Ref<CornermanManager> cornerman;
    /// An enemy soldier or the enemy base.
    Ref<> target;
    /// Parent and starting place of each projectile.
    Ref<> rocketPos;
    /// Parent of the muzzle effect.
    Ref<> particlePos;
    /// The projectile in flight, or none.
    Ref<> rocket;
    /// The projectile template; it carries a Weapon with ranged true.
    TemplateRef rocketPrefab;
    /// The muzzle effect copied at each shot.
    TemplateRef particle;
    /// The launcher steps only while true.
    bool shoot = false;
    bool shooting = false;
    /// 0: a shot is due; 1: projectile in flight; 2: it has hit a soldier.
    int summon = 0;
    float waitTime = 0;

    /// While armed: fires when a shot is due, flies the projectile at the target, and on arrival
    /// at an enemy soldier deals 3 hit points and starts the soldier's reload.
    void OnFrame() override;

    static void Describe(TypeBuilder<Rocket>& t);
};

}  // namespace bs
