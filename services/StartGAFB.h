#pragma once
#include "platform/engine/Component.h"
#include "platform/online/AnalyticsClient.h"

namespace bs {

/// Starts the two outside services the game reports to, the analytics client and the social
/// SDK, at every first frame of the scene that holds it. The game's play depends on neither:
/// a failed social start is only logged. Keeps no state of its own; the services hold theirs.
class StartGAFB : public Component, public ConsentListener {
public:
    static constexpr const char* kInitialized = "Initialized the Facebook SDK";
    static constexpr const char* kFailed = "Failed to Initialize the Facebook SDK";

    void OnFirstFrame() override;
    void OnDestroy() override;

    // Each consent outcome starts the analytics client again; they differ in nothing else.
    void OnConsentNotDetermined() override;
    void OnConsentRestricted() override;
    void OnConsentDenied() override;
    void OnConsentAuthorized() override;

private:
    /// The social SDK's initialisation-complete callback. It reaches the component through a
    /// handle: after a reload has destroyed it, a late callback finds nothing and does nothing.
    void InitCallback();
    /// The SDK hides or shows the game view: the game neither pauses nor resumes for it.
    void OnHide(bool isGameShown);
    void InitializeAnalytics();
};

}  // namespace bs
