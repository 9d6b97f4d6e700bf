/*
 * Holds a core's life as plain fields that other code changes; the sequence started on creation
 * only waits, 3 s at a time, and never touches them.
 */
#include "match/Nexus.h"

#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"

namespace bs {

void Nexus::OnCreate() {
    MyGameManager = world().FindFirst<::bs::MyGameManager>();
    StartSequence(sequences::kNex);
}

Sequence Nexus::Nex() {
    for (;;) co_await Wait(3.0f);
}

void Nexus::Describe(TypeBuilder<Nexus>& t) {
    t.Field("life", &Nexus::life).Field("baseLife", &Nexus::baseLife).Field("isAttacked", &Nexus::isAttacked);
    t.Sequence(std::string(sequences::kNex), &Nexus::Nex);
}

BS_REGISTER_COMPONENT(Nexus)

}  // namespace bs
