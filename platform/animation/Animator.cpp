#include "platform/animation/Animator.h"

namespace bs {

void Animator::SetBool(ParamId, bool) {}
bool Animator::GetBool(ParamId) const { return false; }
void Animator::SetTrigger(ParamId) {}
void Animator::ResetTrigger(ParamId) {}
std::string_view Animator::currentState(int) const { return {}; }
float Animator::stateTime(int) const { return 0; }
const AnimatorController* Animator::controllerData() const { return nullptr; }
void Animator::SetController(std::string name) { controller = std::move(name); }
void Animator::Rebind() {}
void Animator::Evaluate(float) {}
void Animator::OnCreate() {}
void Animator::OnEnable() {}
void Animator::OnDisable() {}
void Animator::Describe(TypeBuilder<Animator>& t) { t.Field("controller", &Animator::controller).Field("speed", &Animator::speed); }
BS_REGISTER_COMPONENT(Animator)

}  // namespace bs
