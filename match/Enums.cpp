#include "match/Enums.h"

namespace bs {

BS_REGISTER_COMPONENT(Enums)

}  // namespace bs
