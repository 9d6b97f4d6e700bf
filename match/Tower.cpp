/*
 * Keeps a second list of a tower's bricks, appended after any entries bricks_base already holds.
 */
#include "match/Tower.h"

namespace bs {

void Tower::OnFirstFrame() { bricks_base.insert(bricks_base.end(), bricks.begin(), bricks.end()); }

BS_REGISTER_COMPONENT(Tower)

}  // namespace bs
