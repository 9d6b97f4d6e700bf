// The quality levels: their names and what each costs, where the chosen one is kept, the steps
// below a level, and the rule that takes those steps on its own, fed fixed sequences of frame
// times.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "platform/render/Quality.h"
#include "tests/support/TestWorld.h"

namespace bs {

void PrintTo(const QualityParams& p, std::ostream* os) {
    *os << "{shadows " << p.shadowSize << ", samples " << p.samples << ", scale " << p.renderScale << "}";
}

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
        EXPECT_EQ(ParamsFor(c.level).renderScale, 1.0f) << c.name;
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


// Below a picked level the resolution goes first, then the shadow map, then multisampling; a
// step that would change nothing at that level is left out.
TEST(Quality, TheStepsBelowALevelLowerResolutionThenShadowsThenMultisampling) {
    struct Case {
        Quality level;
        std::vector<QualityParams> steps;
    };
    const Case cases[] = {
        {Quality::High, {{2048, 4, 0.75f}, {512, 4, 0.75f}, {512, 0, 0.75f}}},
        {Quality::Medium, {{1024, 2, 0.75f}, {512, 2, 0.75f}, {512, 0, 0.75f}}},
        {Quality::Low, {{512, 0, 0.75f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QualityName(c.level));
        QualityParams at = ParamsFor(c.level);
        for (const QualityParams& expected : c.steps) {
            const std::optional<QualityParams> lower = StepDown(at);
            ASSERT_TRUE(lower);
            EXPECT_EQ(*lower, expected);
            at = *lower;
        }
        EXPECT_FALSE(StepDown(at)) << "nothing below the last step";
    }
}

// `level`'s cost less `steps` steps down.
QualityParams Below(Quality level, int steps) {
    QualityParams p = ParamsFor(level);
    for (int i = 0; i < steps; ++i) p = StepDown(p).value_or(p);
    return p;
}

// Feeds the governor `frames` frames of `seconds` each, one stage after another, carrying what
// it gives; after each stage it must be `steps` steps below high.
struct Stage {
    const char* what;
    int frames;
    float seconds;
    int steps;
};

void Play(const std::vector<Stage>& stages) {
    QualityGovernor governor;
    QualityParams params = ParamsFor(Quality::High);
    for (const Stage& s : stages) {
        for (int i = 0; i < s.frames; ++i) params = governor.AddFrame(s.seconds, params);
        EXPECT_EQ(params, Below(Quality::High, s.steps)) << s.what;
    }
}

TEST(QualityGovernor, LowersAStepWhenTheMedianOfTwoSecondsRunsLongThenHolds) {
    // 30 ms frames from the start: 2 s of them is 67 frames (66 make 1.98 s).
    Play({
        {"long frames, short of two seconds", 66, 0.030f, 0},
        {"the frame that fills the two seconds", 1, 0.030f, 1},
        // Then 5 s of hold and 2 s of a fresh window: 7 s is 234 frames (233 make 6.99 s).
        {"held, then a window not yet full", 233, 0.030f, 1},
        {"the window full again", 1, 0.030f, 2},
        {"held again", 233, 0.030f, 2},
        {"the last step", 1, 0.030f, 3},
        {"nothing below the last step", 1000, 0.100f, 3},
        {"never raised on its own", 1000, 0.005f, 3},
    });
    // After fast frames the window is full already: the level goes once the long frames are
    // the most of the last two seconds, 44 of them beside 43 fast ones.
    Play({
        {"fast frames for a while", 600, 0.016f, 0},
        {"long frames, still fewer", 43, 0.030f, 0},
        {"long frames, the most", 1, 0.030f, 1},
    });
}

TEST(QualityGovernor, JudgesTheMedianNotSingleHitchesOrTheLimitItself) {
    Play({
        {"frames right at the limit", 300, 0.020f, 0},
        {"one hitch of three seconds, longer than the window", 1, 3.0f, 0},
        {"fast frames after it", 200, 0.016f, 0},
        {"frames of no time are left out", 500, 0.0f, 0},
    });
    // 21 ms frames: 96 of them fill the two seconds (95 make 1.995 s).
    Play({
        {"a little over the limit, short of two seconds", 95, 0.021f, 0},
        {"two seconds of them", 1, 0.021f, 1},
    });
    // Fewer than half the frames long: a game that stutters now and then keeps its level.
    QualityGovernor governor;
    QualityParams params = ParamsFor(Quality::High);
    for (int i = 0; i < 600; ++i) params = governor.AddFrame(i % 3 == 0 ? 0.050f : 0.016f, params);
    EXPECT_EQ(params, Below(Quality::High, 0));
    for (int i = 0; i < 100; ++i) params = governor.AddFrame(i % 3 == 0 ? 0.016f : 0.050f, params);
    EXPECT_EQ(params, Below(Quality::High, 1)) << "most frames long, for four seconds";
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
    QualityParams params = ParamsFor(Quality::High);
    for (int i = 0; i < 600; ++i) params = governor.AddFrame(1.0f / 30, params);
    EXPECT_EQ(params, Below(Quality::High, 0));
    for (int i = 0; i < 50; ++i) params = governor.AddFrame(0.050f, params);
    EXPECT_EQ(params, Below(Quality::High, 1));
}

TEST(QualityGovernor, AChoiceByHandEndsTheHoldAndStartsTheWatchOver) {
    QualityGovernor governor;
    QualityParams params = ParamsFor(Quality::High);
    for (int i = 0; i < 67; ++i) params = governor.AddFrame(0.030f, params);
    ASSERT_EQ(params, Below(Quality::High, 1));
    // The player picks high again: no hold, but a full window of long frames before the next
    // step.
    governor.Reset();
    params = ParamsFor(Quality::High);
    for (int i = 0; i < 66; ++i) params = governor.AddFrame(0.030f, params);
    EXPECT_EQ(params, Below(Quality::High, 0));
    params = governor.AddFrame(0.030f, params);
    EXPECT_EQ(params, Below(Quality::High, 1));
}

}  // namespace
}  // namespace bs
