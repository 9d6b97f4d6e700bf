// The quality levels: their names and what each costs, where the chosen one is kept, and the
// rule that lowers the level on its own, fed fixed sequences of frame times.
#include <gtest/gtest.h>

#include "platform/render/Quality.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

TEST(Quality, NamesAndCostsOfTheLevels) {
    struct Case {
        Quality level;
        const char* name;
        int shadowSize, samples;
    };
    const Case cases[] = {{Quality::Low, "low", 512, 0}, {Quality::Medium, "medium", 1024, 2}, {Quality::High, "high", 2048, 4}};
    for (const Case& c : cases) {
        EXPECT_STREQ(QualityName(c.level), c.name);
        EXPECT_EQ(QualityFromName(c.name), c.level);
        EXPECT_EQ(ParamsFor(c.level).shadowSize, c.shadowSize) << c.name;
        EXPECT_EQ(ParamsFor(c.level).samples, c.samples) << c.name;
    }
    for (const char* bad : {"", "Low", "ultra", "1"}) EXPECT_FALSE(QualityFromName(bad)) << bad;
}

TEST(Quality, TheStoredLevelSurvivesARestartAndABadValueMeansHigh) {
    test::TestWorld w;
    EXPECT_EQ(StoredQuality(w->settings), Quality::High) << "nothing stored yet";
    StoreQuality(w->settings, Quality::Low);
    ASSERT_TRUE(w->settings.Save());
    w.Restart();
    EXPECT_EQ(StoredQuality(w->settings), Quality::Low);
    for (int bad : {-1, 3, 99}) {
        w->settings.SetInt(kQualityKey, bad);
        EXPECT_EQ(StoredQuality(w->settings), Quality::High) << bad;
    }
}

// Feeds the governor `frames` frames of `seconds` each, one stage after another, carrying the
// level it gives; after each stage the level must be `expected`.
struct Stage {
    const char* what;
    int frames;
    float seconds;
    Quality expected;
};

void Play(const std::vector<Stage>& stages, Quality start = Quality::High) {
    QualityGovernor governor;
    Quality level = start;
    for (const Stage& s : stages) {
        for (int i = 0; i < s.frames; ++i) level = governor.AddFrame(s.seconds, level);
        EXPECT_EQ(level, s.expected) << s.what;
    }
}

TEST(QualityGovernor, LowersAStepWhenTheMedianOfTwoSecondsRunsLongThenHolds) {
    // 30 ms frames from the start: 2 s of them is 67 frames (66 make 1.98 s).
    Play({
        {"long frames, short of two seconds", 66, 0.030f, Quality::High},
        {"the frame that fills the two seconds", 1, 0.030f, Quality::Medium},
        // Then 5 s of hold and 2 s of a fresh window: 7 s is 234 frames (233 make 6.99 s).
        {"held, then a window not yet full", 233, 0.030f, Quality::Medium},
        {"the window full again", 1, 0.030f, Quality::Low},
        {"nothing below low", 1000, 0.100f, Quality::Low},
        {"never raised on its own", 1000, 0.005f, Quality::Low},
    });
    // After fast frames the window is full already: the level goes once the long frames are
    // the most of the last two seconds, 44 of them beside 43 fast ones.
    Play({
        {"fast frames for a while", 600, 0.016f, Quality::High},
        {"long frames, still fewer", 43, 0.030f, Quality::High},
        {"long frames, the most", 1, 0.030f, Quality::Medium},
    });
}

TEST(QualityGovernor, JudgesTheMedianNotSingleHitchesOrTheLimitItself) {
    Play({
        {"frames right at the limit", 300, 0.020f, Quality::High},
        {"one hitch of three seconds, longer than the window", 1, 3.0f, Quality::High},
        {"fast frames after it", 200, 0.016f, Quality::High},
        {"frames of no time are left out", 500, 0.0f, Quality::High},
    });
    // 21 ms frames: 96 of them fill the two seconds (95 make 1.995 s).
    Play({
        {"a little over the limit, short of two seconds", 95, 0.021f, Quality::High},
        {"two seconds of them", 1, 0.021f, Quality::Medium},
    });
    // Fewer than half the frames long: a game that stutters now and then keeps its level.
    QualityGovernor governor;
    Quality level = Quality::High;
    for (int i = 0; i < 600; ++i) level = governor.AddFrame(i % 3 == 0 ? 0.050f : 0.016f, level);
    EXPECT_EQ(level, Quality::High);
    for (int i = 0; i < 100; ++i) level = governor.AddFrame(i % 3 == 0 ? 0.016f : 0.050f, level);
    EXPECT_EQ(level, Quality::Medium) << "most frames long, for four seconds";
    EXPECT_GT(governor.lastMedian(), QualityGovernor::kLongFrame);
}

TEST(QualityGovernor, ASlowDisplayRaisesTheLimitToItsOwnPace) {
    struct Case {
        int hz;
        float longFrame;
    };
    for (const Case c : {Case{0, 0.020f}, Case{144, 0.020f}, Case{60, 0.020f}, Case{30, 0.040f}}) {
        QualityGovernor governor;
        governor.SetDisplayRate(c.hz);
        EXPECT_FLOAT_EQ(governor.longFrame(), c.longFrame) << c.hz;
    }
    // At 30 Hz every frame waits 33 ms for the display: that is no reason to lower.
    QualityGovernor governor;
    governor.SetDisplayRate(30);
    Quality level = Quality::High;
    for (int i = 0; i < 600; ++i) level = governor.AddFrame(1.0f / 30, level);
    EXPECT_EQ(level, Quality::High);
    for (int i = 0; i < 50; ++i) level = governor.AddFrame(0.050f, level);
    EXPECT_EQ(level, Quality::Medium);
}

TEST(QualityGovernor, AChoiceByHandEndsTheHoldAndStartsTheWatchOver) {
    QualityGovernor governor;
    Quality level = Quality::High;
    for (int i = 0; i < 67; ++i) level = governor.AddFrame(0.030f, level);
    ASSERT_EQ(level, Quality::Medium);
    // The player raises it again: no hold, but a full window of long frames before the next
    // lowering.
    governor.Reset();
    level = Quality::High;
    for (int i = 0; i < 66; ++i) level = governor.AddFrame(0.030f, level);
    EXPECT_EQ(level, Quality::High);
    level = governor.AddFrame(0.030f, level);
    EXPECT_EQ(level, Quality::Medium);
}

}  // namespace
}  // namespace bs
