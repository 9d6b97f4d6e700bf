// The start-up of the analytics client and the social SDK: first launch with the SDK working or
// failing, a second load in the same run, a late callback after the component is gone, and the
// consent outcomes.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/online/AnalyticsClient.h"
#include "platform/online/SocialSdk.h"
#include "services/StartGAFB.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

struct StartUpFixture {
    StartUpFixture() {
        w.assets.Write("scenes/start.json",
                       R"({"objects": [{"name": "Services", "components": [{"type": "StartGAFB"}]}]})");
    }
    AnalyticsClient& analytics() { return *w->System<AnalyticsClient>(); }
    SocialSdk& social() { return *w->System<SocialSdk>(); }
    void Load() { ASSERT_TRUE(w->LoadSceneNow("start")); }

    test::TestWorld w{true};
    LogCapture log;
};

TEST(StartGAFB, FirstLaunchStartsBothAndActivatesOnceTheSdkIsUp) {
    StartUpFixture f;
    f.Load();
    f.w.Frames(1);
    EXPECT_EQ(f.analytics().initializeCount(), 1);
    EXPECT_EQ(f.social().initCalls(), 1);
    // The outcome arrives through the callback, on a later frame.
    EXPECT_EQ(f.social().activations(), 0);
    f.w.Frames(2);
    EXPECT_EQ(f.social().activations(), 1);
    EXPECT_EQ(f.log.Count("Initialized the Facebook SDK"), 1);
    EXPECT_EQ(f.log.Count("Failed"), 0);

    // A second load in the same run: the SDK is up, so it is activated again and not started.
    f.Load();
    f.w.Frames(3);
    EXPECT_EQ(f.analytics().initializeCount(), 2);
    EXPECT_EQ(f.social().initCalls(), 1);
    EXPECT_EQ(f.social().activations(), 2);
    EXPECT_EQ(f.log.Count("Initialized the Facebook SDK"), 1);
}

TEST(StartGAFB, FailedSdkIsOnlyLogged) {
    StartUpFixture f;
    f.w->settings.SetInt("social.fail", 1);
    f.Load();
    f.w.Frames(3);
    EXPECT_EQ(f.analytics().initializeCount(), 1);
    EXPECT_EQ(f.social().activations(), 0);
    EXPECT_EQ(f.log.Count("Failed to Initialize the Facebook SDK"), 1);
    EXPECT_EQ(f.log.Count("Initialized the Facebook SDK"), 0);
}

TEST(StartGAFB, LateCallbackAfterTheComponentIsGoneDoesNothing) {
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "scene reloaded" : "object destroyed");
        StartUpFixture f;
        f.Load();
        // Both take effect at the end of the first frame, after the start-up asked the SDK and
        // before its answer comes.
        if (reload) {
            f.w->LoadScene("start");
        } else {
            f.w->Destroy(*f.w->FindByName("Services"));
        }
        f.w.Frames(1);
        EXPECT_EQ(f.social().initCalls(), 1);
        f.w.Frames(3);
        // The outcome stands, but nobody is left to hear it.
        EXPECT_TRUE(f.social().IsInitialized());
        EXPECT_EQ(f.log.Count("Initialized the Facebook SDK"), 0);
        // A reload finds the SDK up and activates the app from its own first frame.
        EXPECT_EQ(f.social().activations(), reload ? 1 : 0);
        EXPECT_EQ(f.social().initCalls(), 1);
    }
}

TEST(StartGAFB, EveryConsentOutcomeStartsTheAnalyticsClientOnceMore) {
    for (int answer = 0; answer < 4; ++answer) {
        SCOPED_TRACE(answer);
        StartUpFixture f;
        f.w->settings.SetInt("analytics.consent", answer);
        f.Load();
        f.w.Frames(1);
        EXPECT_EQ(f.analytics().initializeCount(), 1);
        f.w.Frames(2);
        EXPECT_EQ(f.analytics().initializeCount(), 2);
    }
}

}  // namespace
}  // namespace bs
