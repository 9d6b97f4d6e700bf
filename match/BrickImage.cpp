#include "match/BrickImage.h"

namespace bs {

BS_REGISTER_COMPONENT(BrickImage)

}  // namespace bs
