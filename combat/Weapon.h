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

    /// Contact with an enemy base core: life off the core, its bar and image updated, and the
    /// round decided when the core is spent.
    void OnTrigger(Collider& other) override;

    /// The soldier this weapon fights for: the launcher's soldier for a projectile.
    CornermanManager* Owner() const;

    static void Describe(TypeBuilder<Weapon>& t);

private:
    // A projectile that struck a core: hidden at once, and 1.5 s later its soldier may fire
    // again and the projectile goes.
    Sequence RangedDelay();
};

}  // namespace bs
