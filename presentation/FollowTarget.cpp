/*
 * Records the gap to the target once at creation and applies it again on x and z each frame: an
 * object at x 5 with its target at x 2 stays 3 ahead.
 */
#include "presentation/FollowTarget.h"

namespace bs {

void FollowTarget::OnCreate() {
    // Without a target the offsets and `follow` keep the values they had.
    if (!target) return;
    const Vec3 own = gameObject().position();
    const Vec3 other = target->position();
    xoffset = own.x - other.x;
    zoffset = own.z - other.z;
    follow = true;
}

void FollowTarget::OnFrame() {
    if (!follow || !target) return;
    const Vec3 other = target->position();
    const float height = gameObject().position().y;
    gameObject().SetPosition(Vec3(other.x + xoffset, height, other.z + zoffset));
}

void FollowTarget::Describe(TypeBuilder<FollowTarget>& t) {
    t.Field("xoffset", &FollowTarget::xoffset)
        .Field("zoffset", &FollowTarget::zoffset)
        .Field("target", &FollowTarget::target)
        .Field("follow", &FollowTarget::follow);
}

BS_REGISTER_COMPONENT(FollowTarget)

}  // namespace bs
