#pragma once
// A soldier's weapon: the blade of a melee soldier or the projectile of a ranged one. Its contact
// with an enemy base core takes life off the core and ends the round when the core is spent.
#include "match/Enums.h"
#include "platform/engine/Component.h"

namespace bs {

class CornermanManager;
class Rocket;

class Weapon : public Component {
public:
    /// Player attacks the core tagged "greenDiamond", Green the one tagged "blueDiamond".
    MidMan midMan = MidMan::Player;
    /// A projectile's trail: on at the shot, off at the hit.
    Ref<> rocketParticle;
    Ref<> particle;
    /// The soldier who owns the weapon.
    Ref<CornermanManager> cornerman;
    /// The launcher that fired this projectile.
    Ref<Rocket> rocket;
    /// True on projectiles, false on blades.
    bool ranged = false;

    static void Describe(TypeBuilder<Weapon>& t);
};

}  // namespace bs
