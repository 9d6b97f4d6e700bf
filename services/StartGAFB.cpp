/*
 * Starts analytics first and the social SDK second, looking each system up in the world when it is
 * needed. Consent answers arrive through the listener methods, and all four end in Initialize on
 * the same client, so that call is made more than once.
 */
#include "services/StartGAFB.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/online/SocialSdk.h"

namespace bs {

void StartGAFB::OnFirstFrame() {
    AnalyticsClient* analytics = world().System<AnalyticsClient>();
    if (!analytics) return;
    // The listener is in place before the client starts: its consent answer comes a frame later.
    analytics->SetConsentListener(this);
    analytics->Initialize();

    SocialSdk* social = world().System<SocialSdk>();
    if (!social) return;
    // An SDK already initialised needs only the activation. InitCallback does not run on this
    // path, so nothing is logged.
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    Ref<StartGAFB> self(this);
    social->Init(
        [self] {
            if (StartGAFB* s = self.Get()) s->InitCallback();
        },
        [self](bool shown) {
            if (StartGAFB* s = self.Get()) s->OnHide(shown);
        },
        {}, gameObject().ref());
}

void StartGAFB::OnDestroy() {
    AnalyticsClient* analytics = world().System<AnalyticsClient>();
    // Another listener may have taken the place by now, and clearing it blindly would cut that one
    // off.
    if (analytics && analytics->consentListener() == this) analytics->SetConsentListener(nullptr);
}

void StartGAFB::InitCallback() {
    SocialSdk* social = world().System<SocialSdk>();
    // The callback alone does not mean success; IsInitialized decides between activation and the
    // failure line.
    if (social && social->IsInitialized()) {
        social->ActivateApp();
        log::Info(kInitialized);
    } else {
        log::Info(kFailed);
    }
}

void StartGAFB::OnHide(bool isGameShown) { (void)isGameShown; }

void StartGAFB::InitializeAnalytics() {
    if (AnalyticsClient* analytics = world().System<AnalyticsClient>()) analytics->Initialize();
}

void StartGAFB::OnConsentNotDetermined() { InitializeAnalytics(); }
void StartGAFB::OnConsentRestricted() { InitializeAnalytics(); }
void StartGAFB::OnConsentDenied() { InitializeAnalytics(); }
void StartGAFB::OnConsentAuthorized() { InitializeAnalytics(); }

BS_REGISTER_COMPONENT(StartGAFB)

}  // namespace bs
