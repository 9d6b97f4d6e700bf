// The first-round hints in the game scene: which hint shows when in a scripted first round, none
// once the settings say the base has been filled, the key written at the first fill, and a round
// that plays the same whether the hints show or not.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AIManager.h"
#include "app/Trace.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"
#include "presentation/FirstRoundHints.h"
#include "tests/support/TestWorld.h"

namespace bs {

// Failures name the hint.
static void PrintTo(FirstRoundHints::Hint hint, std::ostream* os) { *os << FirstRoundHints::HintName(hint); }

namespace {

using Hint = FirstRoundHints::Hint;

// Tap, walk to the nearest tower (it chops it in three blows), then walk onto the melee pad: the
// first soldier appears at 6.8 s.
constexpr const char* kFirstRound = "tap@0.5 stick@1:0.35,0.94:0.44 stick@6:-0.88,-0.47:0.9";

// Scene "1" on level 1 with the walk above, on a data folder that outlives it (a restart of the
// game opens the same settings).
struct HintRound {
    explicit HintRound(const std::filesystem::path& dataDir) {
        WorldConfig c;
        c.headless = true;
        c.seed = 1;
        c.dataDir = dataDir;
        c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
        c.inputScript = kFirstRound;
        world = std::make_unique<World>(c);
        trace = std::make_unique<TraceObserver>(*world, traceText);
        if (!world->LoadSceneNow(std::string(names::kGameScene))) return;
        hints = world->FindFirst<FirstRoundHints>();
        if (auto* loader = world->FindFirst<GameManager>())
            if (auto* m = loader->LevelManager()) worker = m->blueAIManager.Get();
    }
    bool ok() const { return hints && worker && hints->moveHint && hints->chopHint && hints->padHint; }
    void RunTo(double seconds) {
        while (world->time.time + 1e-6 < seconds) {
            world->Frame(test::kFrame);
            trace->AfterFrame();
        }
    }
    // The hint whose panel is active, None when none is, "several" (Move | Pad) when more are.
    int PanelsShown() const {
        int shown = static_cast<int>(Hint::None), count = 0;
        const std::pair<const Ref<>*, Hint> panels[] = {
            {&hints->moveHint, Hint::Move}, {&hints->chopHint, Hint::Chop}, {&hints->padHint, Hint::Pad}};
        for (auto& [panel, which] : panels)
            if ((*panel)->activeSelf()) {
                shown = static_cast<int>(which);
                ++count;
            }
        return count > 1 ? -1 : shown;
    }
    // The "hint" lines of the trace so far.
    std::vector<std::string> HintLines() const {
        std::vector<std::string> out;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);)
            if (auto j = nlohmann::json::parse(line); j["event"] == "hint") out.push_back(j["hint"]);
        return out;
    }

    std::ostringstream traceText;
    std::unique_ptr<World> world;
    std::unique_ptr<TraceObserver> trace;
    FirstRoundHints* hints = nullptr;
    AIManager* worker = nullptr;
};

int StoredDone(const std::filesystem::path& dataDir) {
    Settings s;
    s.Open(dataDir / "settings.json");
    return s.GetInt(names::kHintsDoneKey, -1);
}

struct Moment {
    double t;
    Hint hint;      // the hint the round calls for
    Hint onScreen;  // the panel up: the same, or the last one held up to be read
    const char* what;
};
// When each hint is called for in the scripted round, and when none is. The walk to the tower
// calls for the chop hint only 0.18 s (1.18 to 1.37 s): its panel stays up to be read.
constexpr Moment kMoments[] = {
    {0.4, Hint::None, Hint::None, "before the first tap"},
    {0.9, Hint::Move, Hint::Move, "tapped, not walked yet"},
    {1.25, Hint::Chop, Hint::Chop, "walking with no bricks"},
    {2.5, Hint::None, Hint::Chop, "chopping, the chop hint still up to be read"},
    {3.8, Hint::None, Hint::None, "chopping, 2.5 s after the chop hint came up"},
    {5.0, Hint::Pad, Hint::Pad, "walking with three stacks"},
    {6.6, Hint::None, Hint::None, "pouring the stacks at the pad, the pad hint up long enough"},
    {8.5, Hint::None, Hint::None, "after the first soldier"},
};

TEST(FirstRoundHints, EachHintShowsAtTheMomentItHelpsAndTheTraceTellsIt) {
    test::TempDir data;
    HintRound r(data.path());
    ASSERT_TRUE(r.ok());
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.what);
        r.RunTo(m.t);
        EXPECT_EQ(r.hints->shown(), m.hint);
        EXPECT_EQ(r.hints->onScreen(), m.onScreen);
        EXPECT_EQ(r.PanelsShown(), static_cast<int>(m.onScreen));
    }
    EXPECT_TRUE(r.hints->done());
    EXPECT_EQ(r.HintLines(), (std::vector<std::string>{"move", "chop", "none", "pad", "none", "done"}));
}

TEST(FirstRoundHints, AHeldPanelGoesAtOnceWhenTheHintsEnd) {
    test::TempDir data;
    HintRound r(data.path());
    ASSERT_TRUE(r.ok());
    // Held far longer than the round needs: the pad hint stays up through the pouring...
    r.hints->minShownSeconds = 60;
    r.RunTo(6.7);
    EXPECT_EQ(r.hints->shown(), Hint::None);
    EXPECT_EQ(r.PanelsShown(), static_cast<int>(Hint::Pad));
    // ...and goes with the first soldier, which ends the hints.
    r.RunTo(6.9);
    EXPECT_TRUE(r.hints->done());
    EXPECT_EQ(r.PanelsShown(), static_cast<int>(Hint::None));
}

TEST(FirstRoundHints, TheFirstSoldierWritesTheKeyAtOnceAndNoReloadOrRestartShowsThemAgain) {
    test::TempDir data;
    {
        HintRound r(data.path());
        ASSERT_TRUE(r.ok());
        r.RunTo(6.75);
        ASSERT_EQ(r.worker->cornermenID, 0);
        EXPECT_FALSE(r.hints->done());
        EXPECT_EQ(StoredDone(data.path()), -1);
        r.RunTo(6.9);
        ASSERT_EQ(r.worker->cornermenID, 1);
        EXPECT_TRUE(r.hints->done());
        // On disk at once, not only when the game quits.
        EXPECT_EQ(StoredDone(data.path()), 1);

        // A reload (the next round) starts with the hints done.
        r.world->LoadScene(std::string(names::kGameScene));
        r.RunTo(7.0);
        auto* again = r.world->FindFirst<FirstRoundHints>();
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again, r.hints);
        EXPECT_TRUE(again->done());
        EXPECT_EQ(again->shown(), Hint::None);
    }
    // A new start of the game plays the same first round without a hint.
    HintRound r(data.path());
    ASSERT_TRUE(r.ok());
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.what);
        r.RunTo(m.t);
        EXPECT_EQ(r.hints->shown(), Hint::None);
        EXPECT_EQ(r.PanelsShown(), static_cast<int>(Hint::None));
    }
    EXPECT_EQ(r.worker->cornermenID, 1);
    EXPECT_TRUE(r.HintLines().empty());
}

TEST(FirstRoundHints, OnlyASetKeyHidesThem) {
    const struct {
        const char* settings;  // nullptr: no settings file
        Hint afterTheTap;
    } cases[] = {
        {nullptr, Hint::Move},
        {R"({"level": 2})", Hint::Move},
        {R"({"hints.done": 0})", Hint::Move},
        {R"({"hints.done": 1})", Hint::None},
        {R"({"hints.done": 3, "level": 1})", Hint::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no file");
        test::TempDir data;
        if (c.settings) data.Write("settings.json", c.settings);
        HintRound r(data.path());
        ASSERT_TRUE(r.ok());
        r.RunTo(0.9);
        EXPECT_EQ(r.hints->shown(), c.afterTheTap);
        EXPECT_EQ(r.hints->done(), c.afterTheTap == Hint::None);
    }
}

TEST(FirstRoundHints, TheRoundPlaysTheSameWhetherTheyShowOrNot) {
    test::TempDir fresh, done;
    done.Write("settings.json", R"({"hints.done": 1})");
    HintRound shown(fresh.path()), hidden(done.path());
    ASSERT_TRUE(shown.ok() && hidden.ok());
    MyGameManager* managers[] = {shown.world->FindFirst<MyGameManager>(), hidden.world->FindFirst<MyGameManager>()};
    ASSERT_TRUE(managers[0] && managers[1]);
    int framesWithAHint = 0;
    for (double t = 0.1; t <= 12; t += 0.1) {
        shown.RunTo(t);
        hidden.RunTo(t);
        framesWithAHint += shown.hints->shown() != Hint::None;
        // The next draw of each generator: equal only if both rounds drew alike so far.
        Random a = shown.world->random, b = hidden.world->random;
        ASSERT_EQ(a.Next(), b.Next()) << t;
        ASSERT_EQ(shown.world->objects().size(), hidden.world->objects().size()) << t;
        const Ref<AIManager>* teams[2][4] = {
            {&managers[0]->blueAIManager, &managers[0]->greenAIManager, &managers[0]->yellowAIManager,
             &managers[0]->purpleAIManager},
            {&managers[1]->blueAIManager, &managers[1]->greenAIManager, &managers[1]->yellowAIManager,
             &managers[1]->purpleAIManager}};
        for (int i = 0; i < 4; ++i) {
            const AIManager &x = **teams[0][i], &y = **teams[1][i];
            ASSERT_EQ(x.gameObject().position(), y.gameObject().position()) << t << " worker " << i;
            ASSERT_EQ(x.playState, y.playState) << t << " worker " << i;
            ASSERT_EQ(x.collectedBricks, y.collectedBricks) << t << " worker " << i;
        }
    }
    EXPECT_GT(framesWithAHint, 0);
}

}  // namespace
}  // namespace bs
