// The animator's state machine, clip events and tracks, on small controllers written per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

std::vector<std::string> g_events;
int g_frame = 0;

// Takes the clip events and notes the frame they came in.
class EventLog : public Component {
public:
    void Note(const char* name) { g_events.push_back(std::to_string(g_frame) + ":" + name); }
    void Early() { Note("a"); }
    void Mid() { Note("b"); }
    void Late() { Note("c"); }
    void Last() { Note("d"); }
    static void Describe(TypeBuilder<EventLog>& t) {
        t.Entry("Early", &EventLog::Early).Entry("Mid", &EventLog::Mid).Entry("Late", &EventLog::Late).Entry("Last", &EventLog::Last);
    }
};
BS_REGISTER_COMPONENT(EventLog)

// Sets the animator's "go" from a clip event.
class GoSetter : public Component {
public:
    void Go() { gameObject().Get<Animator>()->SetBool("go", true); }
    static void Describe(TypeBuilder<GoSetter>& t) { t.Entry("Go", &GoSetter::Go); }
};
BS_REGISTER_COMPONENT(GoSetter)

// Starts its animator's controller over from a clip event.
class Restarter : public Component {
public:
    int restarts = 0;
    void Again() {
        ++restarts;
        Animator* a = gameObject().Get<Animator>();
        a->SetController(a->controller);
    }
    static void Describe(TypeBuilder<Restarter>& t) { t.Entry("Again", &Restarter::Again); }
};
BS_REGISTER_COMPONENT(Restarter)

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_frame = 0;
    }
    Animator& Make(const std::string& controller, const std::string& json) {
        w.assets.Write("animators/" + controller + ".json", json);
        SceneObject& o = w->CreateObject("hero");
        o.Add<EventLog>();
        Animator& a = o.Add<Animator>();
        a.SetController(controller);
        return a;
    }
    void Run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            ++g_frame;
            w->Frame(dt);
        }
    }
    test::TestWorld w{true};
};

// One looping second with four events; the last one lands in the next loop within the run.
const char* kTicks = R"({"states": {"loop": {"length": 1, "loop": true, "events": [
    {"time": 0.77, "call": "Late"}, {"time": 0.07, "call": "Early"},
    {"time": 0.31, "call": "Mid"}, {"time": 0.47, "call": "Last"}]}},
  "default": "loop"})";

struct EventCase {
    const char* name;
    float dt;
    int frames;
    std::vector<std::string> expected;  // "frame:event"
};

TEST_F(AnimatorTest, EventsFireOncePerPassOnTheFrameThatReachesThem) {
    const EventCase cases[] = {
        {"30 fps", 1.0f / 30, 36, {"3:a", "10:b", "15:d", "24:c", "33:a"}},
        {"60 fps", 1.0f / 60, 72, {"5:a", "19:b", "29:d", "47:c", "65:a"}},
        {"144 fps", 1.0f / 144, 173, {"11:a", "45:b", "68:d", "111:c", "155:a"}},
        // Long frames: two events in one frame, and one just past the loop's wrap.
        {"0.3 s frames", 0.3f, 4, {"1:a", "2:b", "2:d", "3:c", "4:a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        g_frame = 0;
        test::TestWorld fresh{true};
        fresh.assets.Write("animators/ticks.json", kTicks);
        SceneObject& o = fresh->CreateObject("hero");
        o.Add<EventLog>();
        o.Add<Animator>().SetController("ticks");
        for (int i = 0; i < c.frames; ++i) {
            ++g_frame;
            fresh->Frame(c.dt);
        }
        EXPECT_EQ(g_events, c.expected);
    }
}

TEST_F(AnimatorTest, EventsOfAClipThatDoesNotLoopFireOnceIncludingTheEnd) {
    Make("once", R"({"states": {"s": {"length": 0.5, "events": [{"time": 0, "call": "Early"}, {"time": 0.5, "call": "Last"}]}},
                     "default": "s"})");
    Run(60, 0.1f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"1:a", "5:d"}));
}

TEST_F(AnimatorTest, EventsReachOnlyEnabledComponents) {
    Animator& a = Make("once", R"({"states": {"s": {"length": 0.5, "events": [{"time": 0.2, "call": "Early"}]}},
                                   "default": "s"})");
    SceneObject& o = a.gameObject();
    o.Get<EventLog>()->SetEnabled(false);
    o.Add<EventLog>();
    LogCapture log;
    Run(10, 0.1f);
    // The second, enabled log heard it once; the switched-off one did not.
    EXPECT_EQ(g_events, (std::vector<std::string>{"2:a"}));
    EXPECT_FALSE(log.Contains("no component has that entry"));
}

const char* kMover = R"({
  "parameters": {"walk": "bool", "jump": "trigger", "land": "trigger"},
  "default": "idle",
  "states": {"idle": {"loop": true}, "walk": {"loop": true}, "jump": {"length": 0.5}, "air": {"length": 10}},
  "transitions": [
    {"from": "idle", "to": "walk", "when": {"walk": true}},
    {"from": "walk", "to": "idle", "when": {"walk": false}},
    {"from": "any", "to": "jump", "when": {"jump": true}},
    {"from": "jump", "to": "air", "exitTime": 1},
    {"from": "air", "to": "idle", "when": {"land": true}}]})";

TEST_F(AnimatorTest, BoolsAndTriggersDriveTransitions) {
    Animator& a = Make("mover", kMover);
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "idle");

    a.SetBool("walk", true);
    EXPECT_TRUE(a.GetBool("walk"));
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "walk");

    // "land" has no transition out of walk: it waits, set, for one that takes it.
    a.SetTrigger("land");
    Run(5, test::kFrame);
    EXPECT_TRUE(a.IsTriggerSet("land"));

    // Any state leads to jump; the trigger is spent by that one transition.
    a.SetTrigger("jump");
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "jump");
    EXPECT_FALSE(a.IsTriggerSet("jump"));

    // Exit time: jump runs its 0.5 s, then air, where the waiting "land" is taken at once.
    Run(29, test::kFrame);
    EXPECT_EQ(a.currentState(), "jump");
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "air");
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "idle");
    EXPECT_FALSE(a.IsTriggerSet("land"));

    // No second jump from a spent trigger.
    Run(60, test::kFrame);
    EXPECT_EQ(a.currentState(), "walk");  // walk is still true
    a.SetBool("walk", false);
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "idle");
}

TEST_F(AnimatorTest, ResetTriggerCancelsAndAnyStateDoesNotRestartItsOwnState) {
    Animator& a = Make("mover", kMover);
    a.SetTrigger("jump");
    a.ResetTrigger("jump");
    Run(3, test::kFrame);
    EXPECT_EQ(a.currentState(), "idle");

    a.SetTrigger("jump");
    Run(10, test::kFrame);
    float before = a.stateTime();
    a.SetTrigger("jump");
    Run(1, test::kFrame);
    EXPECT_EQ(a.currentState(), "jump");
    EXPECT_GT(a.stateTime(), before);
}

TEST_F(AnimatorTest, TracksInterpolateChildAndGraphicValues) {
    w.assets.Write("animators/pose.json", R"({"default": "play", "states": {"play": {"length": 2, "loop": true, "tracks": [
        {"path": "arm", "property": "position", "keys": [[0, [0, 0, 0]], [1, [2, 0, -4]]]},
        {"path": "arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"path": "arm/hand", "property": "scale", "keys": [[0.5, [1, 1, 1]], [1.5, [3, 1, 1]]]},
        {"path": "#1", "property": "alpha", "keys": [[0, 0], [2, 1]]},
        {"path": "#1", "property": "color", "keys": [[0, [1, 0, 0]], [2, [0, 0, 1]]]},
        {"path": "#1", "property": "anchoredPosition", "keys": [[0, [0, 0]], [2, [10, 20]]]}]}}})");
    SceneObject& root = w->CreateObject("root");
    SceneObject& arm = w->CreateObject("arm", &root);
    SceneObject& hand = w->CreateObject("hand", &arm);
    SceneObject& icon = w->CreateObject("arm", &root);  // same name as the first child: found by index
    auto& image = icon.Add<Image>();
    auto& rect = icon.Add<UiRect>();
    root.Add<Animator>().SetController("pose");

    struct Sample {
        int frames;  // of 0.05 s
        float armX, armYaw, handScale, alpha, red, rectY;
    };
    const Sample samples[] = {
        {5, 0.5f, 22.5f, 1, 0.125f, 0.875f, 2.5f},
        {20, 2, 90, 2, 0.5f, 0.5f, 10},
        {50, 1, 45, 1, 0.25f, 0.75f, 5},  // 2.5 s: half a second into the second loop
    };
    int done = 0;
    for (const auto& s : samples) {
        for (; done < s.frames; ++done) w->Frame(0.05f);
        SCOPED_TRACE(s.frames);
        EXPECT_NEAR(arm.localPosition().x, s.armX, 1e-3);
        EXPECT_NEAR(arm.localPosition().z, -2 * s.armX, 1e-3);
        EXPECT_NEAR(glm::degrees(glm::eulerAngles(arm.localRotation()).y), s.armYaw, 0.05);
        EXPECT_NEAR(hand.localScale().x, s.handScale, 1e-3);
        EXPECT_NEAR(image.color.a, s.alpha, 1e-3);
        EXPECT_NEAR(image.color.r, s.red, 1e-3);
        EXPECT_NEAR(rect.anchoredPosition.y, s.rectY, 1e-3);
    }
}

// A track of one key keeps its value on the target even when other code moves it meanwhile.
TEST_F(AnimatorTest, HeldTrackValuesAreRestoredAfterOtherCodeChangesThem) {
    w.assets.Write("animators/held.json", R"({"default": "pose", "states": {"pose": {"loop": true, "tracks": [
        {"path": "arm", "property": "position", "keys": [[0, [1, 2, 3]]]},
        {"path": "arm", "property": "rotation", "keys": [[0, [30, 45, 10]]]},
        {"path": "arm", "property": "scale", "keys": [[0, [2, 2, 2]]]}]}}})");
    SceneObject& root = w->CreateObject("root");
    SceneObject& arm = w->CreateObject("arm", &root);
    SceneObject& hand = w->CreateObject("hand", &arm);
    hand.SetLocalPosition(Vec3(0, 1, 0));
    root.Add<Animator>().SetController("held");

    SceneObject& probe = w->CreateObject("probe");  // what the tracks' writes leave on an object
    probe.SetLocalPosition(Vec3(1, 2, 3));
    probe.SetLocalRotation(QuatFromEuler(Vec3(30, 45, 10)));
    probe.SetLocalScale(Vec3(2, 2, 2));
    struct Case {
        const char* name;
        void (*change)(SceneObject&);
    };
    const Case cases[] = {
        {"position", [](SceneObject& o) { o.SetLocalPosition(Vec3(-5, 0, 0)); }},
        {"rotation", [](SceneObject& o) { o.SetLocalRotation(QuatFromEuler(Vec3(0, -90, 0))); }},
        {"scale", [](SceneObject& o) { o.SetLocalScale(Vec3(0.5f, 1, 1)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->Frame(test::kFrame);
        c.change(arm);
        (void)hand.position();  // the child's placement worked out from the changed arm
        w->Frame(test::kFrame);
        EXPECT_EQ(arm.localPosition(), probe.localPosition());
        EXPECT_EQ(arm.localRotation(), probe.localRotation());
        EXPECT_EQ(arm.localScale(), probe.localScale());
        // The child follows the restored arm.
        Vec3 expected = Vec3(probe.localToWorld() * Vec4(0, 1, 0, 1));
        EXPECT_NEAR(glm::distance(hand.position(), expected), 0, 1e-5);
    }
}

// A layer that found nothing to take looks again when a parameter changes, also when an event
// of the layer before it changed it within the frame.
TEST_F(AnimatorTest, ALayerWaitingOnAParameterSeesItSetByAnEvent) {
    w.assets.Write("animators/relay.json", R"({"parameters": {"go": "bool"}, "layers": [
        {"name": "Clock", "default": "tick", "states": {"tick": {"length": 0.5, "events": [{"time": 0.25, "call": "Go"}]}}},
        {"name": "Light", "default": "off", "states": {"off": {"loop": true}, "on": {"loop": true}},
         "transitions": [{"from": "off", "to": "on", "when": {"go": true}},
                         {"from": "on", "to": "off", "when": {"go": false}}]}]})");
    SceneObject& o = w->CreateObject("relay");
    o.Add<GoSetter>();
    Animator& a = o.Add<Animator>();
    a.SetController("relay");
    Run(4, 0.05f);
    EXPECT_EQ(a.currentState(1), "off");
    EXPECT_FALSE(a.GetBool("go"));
    // The event comes on the frame that reaches 0.25 s, and the later layer sees it at once.
    Run(1, 0.05f);
    EXPECT_TRUE(a.GetBool("go"));
    EXPECT_EQ(a.currentState(1), "on");
    // Set back from outside, then again: each change is seen on the next frame.
    a.SetBool("go", false);
    Run(1, 0.05f);
    EXPECT_EQ(a.currentState(1), "off");
    Run(3, 0.05f);
    EXPECT_EQ(a.currentState(1), "off");
    a.SetBool("go", true);
    Run(1, 0.05f);
    EXPECT_EQ(a.currentState(1), "on");
}

// An event may start its own controller over: the frame ends there, and the next one plays
// the controller from its default state with the tracks bound again.
TEST_F(AnimatorTest, AnEventMayStartItsOwnControllerOver) {
    w.assets.Write("animators/again.json", R"({"parameters": {"go": "bool"}, "default": "wait", "states": {
        "wait": {"length": 1, "loop": true},
        "run": {"length": 0.5, "events": [{"time": 0.2, "call": "Again"}],
                "tracks": [{"path": "arm", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [5, 0, 0]]]}]}},
      "transitions": [{"from": "wait", "to": "run", "when": {"go": true}}]})");
    SceneObject& o = w->CreateObject("hero");
    SceneObject& arm = w->CreateObject("arm", &o);
    auto& restarter = o.Add<Restarter>();
    Animator& a = o.Add<Animator>();
    a.SetController("again");
    a.SetBool("go", true);
    Run(2, 0.1f);  // run entered and played to 0.2 s: the event restarts the controller
    EXPECT_EQ(restarter.restarts, 1);
    EXPECT_EQ(a.currentState(), "wait");
    EXPECT_FALSE(a.GetBool("go"));
    EXPECT_EQ(arm.localPosition().x, 1.0f);  // written on the frame before, at 0.1 s
    arm.SetLocalPosition(Vec3(0));
    a.SetBool("go", true);
    Run(1, 0.1f);
    EXPECT_EQ(a.currentState(), "run");
    EXPECT_EQ(arm.localPosition().x, 1.0f);
}

TEST_F(AnimatorTest, UnknownParameterIsIgnoredAndLoggedOncePerName) {
    Animator& a = Make("mover", kMover);
    LogCapture log;
    a.SetBool("run", true);
    a.SetBool("run", false);
    a.SetTrigger("run");
    EXPECT_FALSE(a.GetBool("run"));
    a.SetTrigger("fly");
    Run(2, test::kFrame);
    EXPECT_EQ(log.Count("\"run\""), 1);
    EXPECT_EQ(log.Count("\"fly\""), 1);
    EXPECT_EQ(a.currentState(), "idle");
}

TEST_F(AnimatorTest, ControllersAreLoadedOnceAndShared) {
    Animator& a = Make("mover", kMover);
    Animator& b = w->CreateObject("other").Add<Animator>();
    b.SetController("mover");
    EXPECT_NE(a.controllerData(), nullptr);
    EXPECT_EQ(a.controllerData(), b.controllerData());
    // Each keeps its own parameters.
    a.SetBool("walk", true);
    EXPECT_FALSE(b.GetBool("walk"));

    // A second world on the same files gets the very controller the first parsed, and tells of
    // a parameter the controller lacks in its own log line.
    World other(w->config());
    Animator& c = other.CreateObject("third").Add<Animator>();
    c.SetController("mover");
    EXPECT_EQ(c.controllerData(), a.controllerData());
    LogCapture log;
    a.SetBool("fly", true);
    c.SetBool("fly", true);
    a.SetBool("fly", true);
    EXPECT_EQ(log.Count("\"fly\""), 2);
}

TEST_F(AnimatorTest, ControllerFileProblemsNameTheirPlace) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"default": "a", "states": {"a": {}}, "transitions": [{"from": "a", "to": "b", "exitTime": 1}]})",
         "/transitions/0/to: no state \"b\""},
        {R"({"default": "a", "states": {"a": {}}, "transitions": [{"from": "a", "to": "a", "when": {"go": true}}]})",
         "/transitions/0/when/go: no parameter \"go\""},
        {R"({"default": "a", "states": {"a": {"tracks": [{"path": "x", "property": "size", "keys": [[0, 1]]}]}}})",
         "/states/a/tracks/0/property: expected"},
        {R"({"default": "a", "states": {"a": {"length": 1, "events": [{"time": 2, "call": "Hit"}]}}})",
         "/states/a/events/0/time: event time outside the clip"},
        {R"({"parameters": {"p": "int"}, "default": "a", "states": {"a": {}}})", "/parameters/p: expected \"bool\" or \"trigger\""},
        {R"({"default": "zz", "states": {"a": {}}})", "/default: no state \"zz\""},
        {R"({"default": "a", "states": {"a": {}}, "transitions": [{"from": "a", "to": "a"}]})",
         "/transitions/0: a transition needs a condition or an exit time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto file = w.assets.Write("animators/bad.json", c.json);
        auto problems = Assets::Validate(file, w.assets.path());
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems[0].ToString().find(c.expected), std::string::npos) << problems[0].ToString();
        EXPECT_EQ(problems[0].file.find("bad.json") != std::string::npos, true);
    }
    auto good = w.assets.Write("animators/good.json", kMover);
    EXPECT_TRUE(Assets::Validate(good, w.assets.path()).empty());
}

TEST_F(AnimatorTest, MissingControllerLeavesTheAnimatorInert) {
    LogCapture log;
    Animator& a = w->CreateObject("x").Add<Animator>();
    a.SetController("nothere");
    a.SetBool("walk", true);
    Run(2, test::kFrame);
    EXPECT_EQ(a.currentState(), "");
    EXPECT_EQ(a.controllerData(), nullptr);
    EXPECT_TRUE(log.Contains("nothere"));
}

}  // namespace
}  // namespace bs
