#include "combat/Rocket.h"

#include "combat/CornermanManager.h"

namespace bs {

void Rocket::Describe(TypeBuilder<Rocket>& t) {
    using R = Rocket;
    t.Field("cornerman", &R::cornerman)
        .Field("target", &R::target)
        .Field("rocketPos", &R::rocketPos)
        .Field("particlePos", &R::particlePos)
        .Field("rocket", &R::rocket)
        .Field("rocketPrefab", &R::rocketPrefab)
        .Field("particle", &R::particle)
        .Field("shoot", &R::shoot)
        .Field("shooting", &R::shooting)
        .Field("summon", &R::summon)
        .Field("waitTime", &R::waitTime);
}

BS_REGISTER_COMPONENT(Rocket)

}  // namespace bs
