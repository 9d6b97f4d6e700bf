/*
 * Runs the analytics client and the social SDK inside a test world and checks what they leave
 * behind: lines in a JSON log and calls to listeners or callbacks. The log is read back from disk
 * while the world is still running, so a write has to be complete when its call returns. Callback
 * tests count frames, because an answer must come on a later frame than the request. Some tests
 * also end the scene or the owner object that a callback belongs to and check that it is
 * forgotten.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/online/AnalyticsClient.h"
#include "platform/online/SocialSdk.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// A missing file gives an empty list, because the first getline on an unopened stream fails. A
// blank line throws as well, since empty text is not JSON, so the size of the result is the exact
// number of events logged.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws on a bad line
    return out;
}

TEST(AnalyticsClient, AppendsOneJsonObjectPerEventAndHidesTheKey) {
    test::TestWorld w;
    auto* a = w->System<AnalyticsClient>();
    ASSERT_NE(a, nullptr);
    const std::string key = "sk_live_0123456789abcdefWXYZ";
    // Two frames pass first so that the logged frame number, checked below as 2, differs from a
    // default of 0.
    w.Frames(2);
    a->Initialize(key);
    // The name holds a quote and a line break. Written raw, they would break the object or split
    // it over two lines, and ReadLines would throw.
    a->Event("level_start", {{"level", 2}, {"name", "quote\" and\nnewline"}, {"ratio", 0.5}, {"won", false}});
    // Called without a key: the third line must show the count at 2 and the same masked key as the
    // first.
    a->Initialize();

    // Each line is on disk as soon as the call returns.
    const auto file = w.data.path() / "analytics.jsonl";
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "initialize");
    EXPECT_EQ(lines[0]["frame"], 2);
    EXPECT_EQ(lines[1]["event"], "level_start");
    EXPECT_EQ(lines[1]["level"], 2);
    EXPECT_EQ(lines[1]["name"], "quote\" and\nnewline");
    EXPECT_EQ(lines[1]["ratio"], 0.5);
    EXPECT_EQ(lines[1]["won"], false);
    EXPECT_EQ(lines[2]["count"], 2);
    EXPECT_EQ(a->initializeCount(), 2);

    // The key never appears in clear; the last four characters identify it.
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // Searches the raw text and not the parsed fields, so the middle of the key is found wherever
    // it might land.
    EXPECT_EQ(all.find("0123456789abcdef"), std::string::npos);
    EXPECT_NE(lines[0]["key"].get<std::string>().find("WXYZ"), std::string::npos);
    EXPECT_EQ(lines[2]["key"], lines[0]["key"]);  // kept as the stored configuration

    // A restart appends to the same log.
    w.Restart();
    // The client is fetched again because `a` came from the world before the restart. Three
    // earlier lines plus this one make 4.
    w->System<AnalyticsClient>()->Initialize();
    EXPECT_EQ(ReadLines(file).size(), 4u);
}

TEST(AnalyticsClient, ConsentOutcomesReachTheListener) {
    struct Listener : ConsentListener {
        std::string heard;
        void OnConsentNotDetermined() override { heard += "N"; }
        void OnConsentRestricted() override { heard += "R"; }
        void OnConsentDenied() override { heard += "D"; }
        void OnConsentAuthorized() override { heard += "A"; }
    } listener;
    // Declared after the listener and so destroyed before it; the client's pointer to the listener
    // stays valid for the whole life of the world.
    test::TestWorld w;
    auto* a = w->System<AnalyticsClient>();
    a->ReportConsent(ConsentStatus::Denied);  // nobody listening yet
    a->SetConsentListener(&listener);
    for (auto s : {ConsentStatus::NotDetermined, ConsentStatus::Restricted, ConsentStatus::Denied, ConsentStatus::Authorized})
        a->ReportConsent(s);
    // One letter per answer checks order and number together. The early Denied is not kept for
    // later, or the string would start with an extra D.
    EXPECT_EQ(listener.heard, "NRDA");
    // The listener belongs to the scene: a new scene forgets it.
    {
        LogCapture quiet;
        w->LoadSceneNow("no such scene");
    }
    EXPECT_EQ(a->consentListener(), nullptr);
}

TEST(AnalyticsClient, StoredConsentAnswerArrivesOnceOnTheFrameAfterInitialize) {
    // A listener that starts the client again on every answer, as the game's does.
    struct Restarter : ConsentListener {
        AnalyticsClient* client = nullptr;
        std::string heard;
        void Hear(const char* s) {
            heard += s;
            // This calls back into the client from inside its own callback. If every start
            // delivered the stored answer again, the letters would pile up frame by frame; the
            // test expects one D and a count of 2, its own start and this one.
            client->Initialize();
        }
        void OnConsentNotDetermined() override { Hear("N"); }
        void OnConsentRestricted() override { Hear("R"); }
        void OnConsentDenied() override { Hear("D"); }
        void OnConsentAuthorized() override { Hear("A"); }
    } listener;
    test::TestWorld w;
    // The stored 2 comes back as the Denied answer.
    w->settings.SetInt("analytics.consent", 2);
    auto* a = w->System<AnalyticsClient>();
    listener.client = a;
    a->SetConsentListener(&listener);
    a->Initialize();
    EXPECT_EQ(listener.heard, "");
    w.Frames(5);
    EXPECT_EQ(listener.heard, "D");
    EXPECT_EQ(a->initializeCount(), 2);
}

TEST(SocialSdk, InitCompletesOnALaterFrameAndFailsFromTheSetting) {
    struct Case {
        int failSetting;  // -1: not set
        bool initialized;
    };
    for (Case c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.failSetting);
        test::TestWorld w;
        if (c.failSetting >= 0) w->settings.SetInt("social.fail", c.failSetting);
        auto* sdk = w->System<SocialSdk>();
        ASSERT_NE(sdk, nullptr);
        w.Frames(1);
        int calls = 0;
        long calledOn = -1;
        bool initializedInCallback = false;
        sdk->Init([&] {
            ++calls;
            calledOn = w->time.frameCount;
            initializedInCallback = sdk->IsInitialized();
        });
        EXPECT_EQ(calls, 0);  // never inside Init
        EXPECT_FALSE(sdk->IsInitialized());
        const long initFrame = w->time.frameCount;
        w.Frames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(calledOn, initFrame + 1);
        // A failed start still calls back once. The callback learns the outcome from
        // IsInitialized, so that flag must be settled before the call.
        EXPECT_EQ(initializedInCallback, c.initialized);
        EXPECT_EQ(sdk->IsInitialized(), c.initialized);
    }
}

// Starts the SDK on its first frame, then goes away at the end of that same frame.
class ShortLivedStarter : public Component {
public:
    int* calls = nullptr;
    int* hides = nullptr;
    void OnFirstFrame() override {
        // The lambdas copy the counter pointers instead of capturing `this`, which is gone once
        // the object is destroyed. The last argument names the owner whose end cancels both
        // callbacks.
        world().System<SocialSdk>()->Init([c = calls] { ++*c; }, [h = hides](bool) { ++*h; }, {}, gameObject().ref());
        world().Destroy(gameObject());
    }
};

TEST(SocialSdk, CallbacksOfGoneOwnersAreDroppedAndActivationsCounted) {
    test::TestWorld w;
    auto* sdk = w->System<SocialSdk>();
    int calls = 0, hides = 0;
    auto& starter = w->CreateObject("starter").Add<ShortLivedStarter>();
    starter.calls = &calls;
    starter.hides = &hides;
    w.Frames(3);
    EXPECT_EQ(sdk->initCalls(), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(sdk->IsInitialized());  // the outcome stands
    sdk->SetGameShown(false);
    EXPECT_EQ(hides, 0);

    // Without an owner the hide callback is called whatever happens to the scene's objects.
    sdk->Init({}, [&](bool shown) { hides += shown ? 10 : 1; });
    // Hiding adds 1 and showing adds 10, so a sum of 11 means one call of each kind.
    sdk->SetGameShown(false);
    sdk->SetGameShown(true);
    EXPECT_EQ(hides, 11);

    sdk->ActivateApp();
    sdk->ActivateApp();
    EXPECT_EQ(sdk->activations(), 2);
    auto lines = ReadLines(w.data.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["count"], 2);
}

}  // namespace
}  // namespace bs
