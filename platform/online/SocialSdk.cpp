#include "platform/online/SocialSdk.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/online/AnalyticsClient.h"

namespace bs {

namespace {
// A callback's error line names the object that handed it over, when there is one.
void ReportCallbackThrow(const Ref<SceneObject>& owner, std::string_view callback) {
    const SceneObject* o = owner.Get();
    detail::ReportThrow(o ? std::string_view(o->name) : std::string_view("(no object)"), "SocialSdk", callback);
}
}  // namespace

std::unique_ptr<SocialSdk> SocialSdk::Make(World& world, const WorldConfig&) {
    return std::make_unique<SocialSdk>(world);
}

void SocialSdk::Init(InitCallback onInit, HideCallback onHide, std::string_view authResponse, Ref<SceneObject> owner) {
    // The substitute has no network to authenticate against: the response is not used.
    (void)authResponse;
    ++initCalls_;
    const bool hasOwner = static_cast<bool>(owner);
    // The outcome is decided now (from the setting at the time of the call) and told next frame.
    pending_.push_back(Pending{std::move(onInit), owner, hasOwner, world().settings.GetInt("social.fail", 0) != 1,
                               world().time.frameCount + 1});
    if (onHide) hideListeners_.push_back(HideListener{std::move(onHide), owner, hasOwner});
}

void SocialSdk::ActivateApp() {
    ++activations_;
    if (auto* analytics = world().System<AnalyticsClient>())
        analytics->Event("social_activate_app", {{"count", activations_}});
}

void SocialSdk::SetGameShown(bool shown) {
    for (size_t i = 0; i < hideListeners_.size(); ++i) {
        HideListener& h = hideListeners_[i];
        if (h.hasOwner && !h.owner) continue;
        if (!h.onHide) continue;
        try {
            h.onHide(shown);
        } catch (...) {
            ReportCallbackThrow(h.owner, "onHide");
        }
    }
}

void SocialSdk::PollInput() {
    if (pending_.empty()) return;
    const long frame = world().time.frameCount;
    // Take out the ones that are due before calling anything: a callback may call Init again.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueFrame <= frame) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        if (p.succeed) initialized_ = true;
        if (p.hasOwner && !p.owner) continue;
        if (!p.onInit) continue;
        try {
            p.onInit();
        } catch (...) {
            ReportCallbackThrow(p.owner, "onInit");
        }
    }
}

void SocialSdk::SceneUnloading() {
    // Callbacks belong to the scene's components; the outcomes still stand.
    for (Pending& p : pending_) {
        if (p.succeed) initialized_ = true;
    }
    pending_.clear();
    hideListeners_.clear();
}

BS_REGISTER_SUBSYSTEM(SocialSdk, Social)

}  // namespace bs
