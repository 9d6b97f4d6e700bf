/*
 * Binds the marker's match manager reference to the field name "manager".
 */
#include "match/Level.h"

#include "match/MyGameManager.h"

namespace bs {

void Level::Describe(TypeBuilder<Level>& t) { t.Field("manager", &Level::manager); }

BS_REGISTER_COMPONENT(Level)

}  // namespace bs
