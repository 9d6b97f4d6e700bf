#include "combat/Weapon.h"

#include "combat/CornermanManager.h"
#include "combat/Rocket.h"

namespace bs {

void Weapon::Describe(TypeBuilder<Weapon>& t) {
    using W = Weapon;
    t.Field("midMan", &W::midMan)
        .Field("rocketParticle", &W::rocketParticle)
        .Field("particle", &W::particle)
        .Field("cornerman", &W::cornerman)
        .Field("rocket", &W::rocket)
        .Field("ranged", &W::ranged);
}

BS_REGISTER_COMPONENT(Weapon)

}  // namespace bs
