#include "platform/animation/AnimatorController.h"

#include <mutex>
#include <unordered_map>

namespace bs {

ParamId InternParam(std::string_view) { return {}; }
std::string_view ParamName(ParamId) { return {}; }
Vec4 AnimTrack::Sample(float) const { return Vec4(0); }
int AnimLayer::FindState(std::string_view) const { return -1; }
int AnimatorController::FindParameter(ParamId) const { return -1; }
bool AnimatorController::Parse(const nlohmann::json&, const std::string&, AnimatorController&, std::vector<AssetProblem>&) {
    return false;
}

}  // namespace bs
