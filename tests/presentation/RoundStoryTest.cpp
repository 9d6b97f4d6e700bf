// What the round tells a player in words and sounds: the level on the title, the cause of the end
// (on screen and as the trace's end line), the life numbers, the one warning at the first hit on
// the player's core, the one water warning before a fall, and a tap on the tuning button that
// does not start the round.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AIManager.h"
#include "app/Trace.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "pilot/Pilot.h"
#include "platform/audio/Audio.h"
#include "platform/engine/World.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "presentation/RoundStory.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// Scene "1" on a fresh data folder with a seed, a level and scripted input (or the pilot), a
// trace and a sink that keeps what is played.
struct StoryRound {
    StoryRound(const char* input, uint32_t seed, int level, bool autoplay = false) {
        WorldConfig c;
        c.headless = true;
        c.seed = seed;
        c.dataDir = data.path();
        c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
        c.inputScript = input;
        world = std::make_unique<World>(c);
        world->settings.SetInt(std::string(names::kLevelKey), level);
        if (autoplay) world->AddSystem(std::make_unique<Pilot>(*world, PilotMode::Autoplay));
        auto sink = std::make_unique<RecordingSink>();
        heard = sink.get();
        world->System<Audio>()->SetSink(std::move(sink));
        trace = std::make_unique<TraceObserver>(*world, traceText);
        if (!world->LoadSceneNow(std::string(names::kGameScene))) return;
        story = world->FindFirst<RoundStory>();
        loader = world->FindFirst<GameManager>();
        manager = loader ? loader->LevelManager() : nullptr;
    }
    bool ok() const { return story && manager && manager->blueAIManager && story->causeText && story->nextText; }
    void Frame() {
        world->Frame(test::kFrame);
        trace->AfterFrame();
    }
    void RunTo(double seconds) {
        while (world->time.time + 1e-6 < seconds) Frame();
    }
    // Plays until the round is won or lost, or `seconds` have gone.
    void RunToEnd(double seconds) {
        while (!Ended() && world->time.time < seconds) Frame();
    }
    bool Ended() const { return manager->gameState == GameState::Win || manager->gameState == GameState::Lose; }
    // The trace's lines of `event` (every line for nullptr).
    std::vector<nlohmann::json> Lines(const char* event) const {
        std::vector<nlohmann::json> out;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);)
            if (auto j = nlohmann::json::parse(line); !event || j["event"] == event) out.push_back(j);
        return out;
    }
    Nexus& playerCore() const { return *manager->blueAIManager->myNexus; }

    test::TempDir data;
    std::ostringstream traceText;
    std::unique_ptr<World> world;
    std::unique_ptr<TraceObserver> trace;
    RecordingSink* heard = nullptr;
    RoundStory* story = nullptr;
    GameManager* loader = nullptr;
    MyGameManager* manager = nullptr;
};

TEST(RoundStory, TheEndSaysWhyOnScreenAndInTheTrace) {
    struct Case {
        const char* what;
        const char* input;
        uint32_t seed;
        int level;
        bool autoplay;
        double within;
        const char* outcome;
        const char* cause;
        const char* line;
        int nextLevel;
    };
    const Case cases[] = {
        {"an idle player", "tap@1", 1, 1, false, 60, "Lose", "core", "Your core fell", 1},
        {"a walk into the water", "tap@0.5 stick@1:-1,-0.3:6", 3, 2, false, 10, "Lose", "water",
         "You fell into the water", 2},
        {"the computer pilot", "", 1, 1, true, 120, "Win", "core", "Green's core fell", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoryRound r(c.input, c.seed, c.level, c.autoplay);
        ASSERT_TRUE(r.ok());
        r.RunTo(0.2);
        EXPECT_EQ(r.story->levelText->text, "Level " + std::to_string(c.level)) << "on the title";
        EXPECT_FALSE(r.story->causeText->gameObject().activeSelf());
        r.RunToEnd(c.within);
        ASSERT_TRUE(r.Ended());
        EXPECT_EQ(EnumName(r.manager->gameState), std::string(c.outcome));
        // The end line comes once, in the frame of the state line, right after it.
        auto ends = r.Lines("end");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]["outcome"], c.outcome);
        EXPECT_EQ(ends[0]["cause"], c.cause);
        auto all = r.Lines(nullptr);
        for (size_t i = 1; i < all.size(); ++i) {
            if (all[i]["event"] != "end") continue;
            EXPECT_EQ(all[i - 1]["event"], "state");
            EXPECT_EQ(all[i - 1]["gameState"], c.outcome);
            EXPECT_EQ(all[i - 1]["frame"], all[i]["frame"]);
        }
        // On screen, from the frame after: the cause and the next round's level.
        r.RunTo(r.world->time.time + 0.5);
        EXPECT_TRUE(r.story->causeText->gameObject().activeSelf());
        EXPECT_EQ(r.story->causeText->text, c.line);
        EXPECT_TRUE(r.story->nextText->gameObject().activeSelf());
        EXPECT_EQ(r.story->nextText->text, "Next round: level " + std::to_string(c.nextLevel));
        // The next round's title shows that level before its first tap.
        r.RunTo(r.world->time.time + 3);
        auto* again = r.world->FindFirst<RoundStory>();
        ASSERT_TRUE(again && again != r.story && again->levelText);
        EXPECT_EQ(again->levelText->text, "Level " + std::to_string(c.nextLevel));
    }
}

TEST(RoundStory, TheFirstHitOnYourCoreWarnsOnceAndTheBarsShowTheirLives) {
    // Green's first blow on the idle player's core lands at 24.73 s.
    StoryRound r("tap@1", 1, 1);
    ASSERT_TRUE(r.ok() && r.story->coreWarning && r.story->playerBar && r.story->playerLifeText);
    const Color barColour = r.story->playerBar->color;
    r.RunTo(24.7);
    EXPECT_EQ(r.playerCore().life, 30);
    EXPECT_EQ(r.story->playerLifeText->text, "30");
    EXPECT_EQ(r.story->greenLifeText->text, "30");
    EXPECT_FALSE(r.story->coreWarning->activeSelf());
    EXPECT_EQ(r.heard->Count(Sound::CoreAlarm), 0);
    r.RunTo(24.75);
    ASSERT_LT(r.playerCore().life, 30);
    EXPECT_TRUE(r.story->coreWarningShown());
    EXPECT_TRUE(r.story->coreWarning->activeSelf());
    EXPECT_EQ(r.heard->Count(Sound::CoreAlarm), 1);
    // The bar flashes for a moment, then has its own colour again.
    int flashFrames = 0;
    while (r.world->time.time < 26.2) {
        r.Frame();
        flashFrames += !(r.story->playerBar->color == barColour);
    }
    EXPECT_GT(flashFrames, 10);
    EXPECT_EQ(r.story->playerBar->color, barColour);
    // More blows land; the warning has gone and comes no more.
    r.RunTo(27.5);
    EXPECT_LT(r.playerCore().life, 26);
    EXPECT_FALSE(r.story->coreWarning->activeSelf());
    r.RunToEnd(60);
    EXPECT_EQ(r.story->coreWarnings(), 1);
    EXPECT_EQ(r.heard->Count(Sound::CoreAlarm), 1);
    EXPECT_EQ(r.story->playerLifeText->text, "0");
    EXPECT_FALSE(r.story->coreWarning->activeSelf()) << "the end screen says it all";
}

TEST(RoundStory, TheWaterWarnsOnceBeforeTheFall) {
    StoryRound r("tap@0.5 stick@1:-1,-0.3:6", 3, 1);
    ASSERT_TRUE(r.ok() && r.story->waterWarning);
    double warnedAt = -1;
    while (!r.Ended() && r.world->time.time < 10) {
        r.Frame();
        if (warnedAt < 0 && r.story->waterWarningShown()) warnedAt = r.world->time.time;
    }
    ASSERT_TRUE(r.Ended());
    ASSERT_GT(warnedAt, 0.5);
    EXPECT_LT(warnedAt, r.world->time.time) << "before the fall";
    EXPECT_EQ(r.story->waterWarnings(), 1);

    // A round played in the middle of the meadow never warns.
    StoryRound idle("tap@1", 1, 1);
    ASSERT_TRUE(idle.ok());
    idle.RunTo(20);
    EXPECT_EQ(idle.story->waterWarnings(), 0);
}

TEST(RoundStory, ATapOnTheTuningButtonIsTheButtonsNotTheStartOfTheRound) {
    // Where the button is on the default input screen, in the script's top-left pixels.
    std::string tapOnButton;
    {
        StoryRound probe("", 1, 1);
        ASSERT_TRUE(probe.ok());
        SceneObject* button = probe.world->FindByName("Tuning button");
        ASSERT_TRUE(button && button->Get<UiRect>());
        const Vec2 at = button->Get<UiRect>()->ScreenRect(probe.world->input.screenSize).center();
        tapOnButton = std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
    }
    StoryRound r(("tap@1:" + tapOnButton + " tap@2").c_str(), 1, 1);
    ASSERT_TRUE(r.ok());
    SceneObject* panel = r.world->FindByName("Tuning panel");
    ASSERT_TRUE(panel);
    const bool panelBefore = panel->activeSelf();
    r.RunTo(1.5);
    EXPECT_NE(panel->activeSelf(), panelBefore) << "the button took the tap";
    EXPECT_EQ(r.manager->gameState, GameState::None) << "and the round still waits";
    r.RunTo(2.5);
    EXPECT_EQ(r.manager->gameState, GameState::Start) << "the next tap starts it";
}

}  // namespace
}  // namespace bs
