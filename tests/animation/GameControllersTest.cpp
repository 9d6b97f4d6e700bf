// The game's own controllers: every file reads cleanly, and the moments the game's code relies
// on (blows, getting up, icon pops) happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

std::vector<std::string> g_calls;

// Stands in for the worker's and soldier's behaviour components.
class Performer : public Component {
public:
    void ChopTower() { g_calls.push_back("ChopTower"); }
    void DisableTowerBricks() { g_calls.push_back("DisableTowerBricks"); }
    void CanvasGrp() { g_calls.push_back("CanvasGrp"); }
    void SetCanvasGroupAlpha() { g_calls.push_back("SetCanvasGroupAlpha"); }
    // As the worker does: the chop clip's end lets the worker stand.
    void ChopOff() {
        g_calls.push_back("ChopOff");
        GetComponent<Animator>()->SetBool("chop", false);
        GetComponent<Animator>()->SetBool("idle", true);
    }
    void GetUp() {
        g_calls.push_back("GetUp");
        GetComponent<Animator>()->SetBool("fall", false);
    }
    void Hit() { g_calls.push_back("Hit"); }
    static void Describe(TypeBuilder<Performer>& t) {
        t.Entry("ChopTower", &Performer::ChopTower)
            .Entry("DisableTowerBricks", &Performer::DisableTowerBricks)
            .Entry("CanvasGrp", &Performer::CanvasGrp)
            .Entry("SetCanvasGroupAlpha", &Performer::SetCanvasGroupAlpha)
            .Entry("ChopOff", &Performer::ChopOff)
            .Entry("GetUp", &Performer::GetUp)
            .Entry("Hit", &Performer::Hit);
    }
};
BS_REGISTER_COMPONENT(Performer)

TEST(GameControllers, EveryFileReadsWithoutProblems) {
    auto dir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir / "animators")) {
        SCOPED_TRACE(entry.path().filename().string());
        auto problems = Assets::Validate(entry.path(), dir);
        for (auto& p : problems) ADD_FAILURE() << p.ToString();
        ++files;
    }
    EXPECT_GE(files, 6);
}

class GameControllersTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // A figure with the children the controllers move.
    Animator& Figure(const char* controller, int icons = 0) {
        SceneObject& o = w->CreateObject("figure");
        for (const char* part : {"Body", "Axe", "Weapon"}) w->CreateObject(part, &o);
        if (icons) {
            SceneObject& panel = w->CreateObject("Brick panel", &o);
            SceneObject& row = w->CreateObject("Icons", &panel);
            for (int i = 0; i < icons; ++i) w->CreateObject("Brick icon", &row);
        }
        o.Add<Performer>();
        Animator& a = o.Add<Animator>();
        a.SetController(controller);
        return a;
    }
    test::TestWorld w;  // the game's assets
};

TEST_F(GameControllersTest, WorkerChopsFallsAndPopsIcons) {
    Animator& a = Figure("worker", 6);
    // One chop clip is one blow: it clears the last icons, strikes, and ends a tenth of a second
    // after the strike, well before the blow's brick steps (0.125 s or more) re-arm the next.
    a.SetBool("chop", true);
    w.Frames(46);  // into the chop and past the strike at 0.7 s
    EXPECT_EQ(a.currentState(), "chop");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"CanvasGrp", "ChopTower", "DisableTowerBricks"}));
    w.Frames(6);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"CanvasGrp", "ChopTower", "DisableTowerBricks",
                                                 "SetCanvasGroupAlpha", "ChopOff"}));
    w.Frames(1);
    EXPECT_EQ(a.currentState(), "idle");
    w.Frames(30);
    EXPECT_EQ(g_calls.size(), 5u) << "no second blow until the chop is re-armed";
    a.SetBool("chop", true);
    w.Frames(60);
    EXPECT_EQ(g_calls.size(), 10u);

    // The fall ends by raising GetUp, which clears "fall" and lets the worker stand.
    g_calls.clear();
    a.SetBool("fall", true);
    w.Frames(120);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"GetUp"}));
    EXPECT_EQ(a.currentState(), "idle");

    // Icon triggers pop their own icon while the body goes on.
    SceneObject* icon3 = a.gameObject().Find("Brick panel/Icons")->child(3);
    SceneObject* icon4 = a.gameObject().Find("Brick panel/Icons")->child(4);
    a.SetTrigger("b3");
    w.Frames(2);
    EXPECT_GT(icon3->localScale().x, 1.2f);
    EXPECT_EQ(icon4->localScale().x, 1.0f);
    EXPECT_EQ(a.currentState(0), "idle");
    w.Frames(30);
    EXPECT_FLOAT_EQ(icon3->localScale().x, 1.0f);
    EXPECT_EQ(a.currentState(4), "rest");

    a.SetTrigger("v");
    w.Frames(1);
    EXPECT_EQ(a.currentState(), "victory");
}

TEST_F(GameControllersTest, SoldiersStrikeOncePerSwingOnlyWhileAttacking) {
    struct Case {
        const char* controller;
        size_t hitsInTwoSwings;
    };
    for (const Case& c : {Case{"soldier", 2}, Case{"soldierRanged", 0}}) {
        SCOPED_TRACE(c.controller);
        g_calls.clear();
        Animator& a = Figure(c.controller);
        a.SetBool("r", true);
        w.Frames(30);
        EXPECT_EQ(a.currentState(), "run");
        a.SetBool("a", true);
        w.Frames(72);  // 1.2 s: two swings of 0.6 s
        EXPECT_EQ(a.currentState(), "attack");
        EXPECT_EQ(g_calls.size(), c.hitsInTwoSwings);
        a.SetBool("a", false);
        a.SetBool("r", false);
        w.Frames(60);
        EXPECT_EQ(a.currentState(), "idle");
        EXPECT_EQ(g_calls.size(), c.hitsInTwoSwings);
        a.SetTrigger("d");
        w.Frames(1);
        EXPECT_EQ(a.currentState(), "defeat");
    }
}

}  // namespace
}  // namespace bs
