// What the round tells a player in words and sounds: the level on the title, the cause of the end
// (on screen and as the trace's end line), the life numbers, the one warning at the first hit on
// the player's core, the one water warning before a fall, and a tap on the tuning button that
// does not start the round.
#include <gtest/gtest.h>

#include <string>

#include "agents/AIManager.h"
#include "match/Nexus.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "presentation/RoundStory.h"
#include "tests/presentation/GameSceneRound.h"

namespace bs {
namespace {

// The game scene with the round's story told.
struct StoryRound : test::GameSceneRound {
    StoryRound(const std::string& input, uint32_t seed, int level, bool autoplay = false)
        : GameSceneRound(input, seed, level, autoplay), story(world->FindFirst<RoundStory>()) {}
    bool ok() const { return loaded() && story && story->causeText && story->nextText; }
    Nexus& playerCore() const { return *manager->blueAIManager->myNexus; }

    RoundStory* story;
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
        ASSERT_TRUE(r.manager->crossImage);
        EXPECT_FALSE(r.manager->crossImage->activeSelf()) << "no health tower notice over the end panel";
        // The next round's title shows that level before its first tap. The story is a new one:
        // the old one's handle is empty (its address may well be the new one's).
        const Ref<RoundStory> first(r.story);
        ASSERT_TRUE(first);
        r.RunTo(r.world->time.time + 3);
        auto* again = r.world->FindFirst<RoundStory>();
        ASSERT_TRUE(again && !first && again->levelText);
        EXPECT_EQ(again->levelText->text, "Level " + std::to_string(c.nextLevel));
    }
}

TEST(RoundStory, TheFirstHitOnYourCoreWarnsOnceAndTheBarsShowTheirLives) {
    // Green's first shot at the idle player's core lands at 22.83 s.
    StoryRound r("tap@1", 1, 1);
    ASSERT_TRUE(r.ok() && r.story->coreWarning && r.story->playerBar && r.story->playerLifeText);
    const Color barColour = r.story->playerBar->color;
    r.RunTo(22.8);
    EXPECT_EQ(r.playerCore().life, 30);
    EXPECT_EQ(r.story->playerLifeText->text, "30");
    EXPECT_EQ(r.story->greenLifeText->text, "30");
    EXPECT_FALSE(r.story->coreWarning->activeSelf());
    EXPECT_EQ(r.sink->Count(Sound::CoreAlarm), 0);
    r.RunTo(22.85);
    ASSERT_LT(r.playerCore().life, 30);
    EXPECT_TRUE(r.story->coreWarningShown());
    EXPECT_TRUE(r.story->coreWarning->activeSelf());
    EXPECT_EQ(r.sink->Count(Sound::CoreAlarm), 1);
    // The bar flashes for a moment, then has its own colour again.
    int flashFrames = 0;
    while (r.world->time.time < 24.3) {
        r.Frame();
        flashFrames += !(r.story->playerBar->color == barColour);
    }
    EXPECT_GT(flashFrames, 10);
    EXPECT_EQ(r.story->playerBar->color, barColour);
    // More blows land; the warning has gone and comes no more.
    r.RunTo(25.6);
    EXPECT_LT(r.playerCore().life, 26);
    EXPECT_FALSE(r.story->coreWarning->activeSelf());
    r.RunToEnd(60);
    EXPECT_EQ(r.story->coreWarnings(), 1);
    EXPECT_EQ(r.sink->Count(Sound::CoreAlarm), 1);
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
    StoryRound r("tap@1:" + tapOnButton + " tap@2", 1, 1);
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
