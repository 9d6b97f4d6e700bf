/*
 * Feeds WindowInput made-up mouse, finger, key and focus events and checks what the world's Input
 * reads afterwards. Each test goes through the fixture's Frame, which puts the events between
 * BeginFrame and EndFrame and then runs one world frame, so an expectation reads the state left by
 * the frame just run. Contacts stay down from one Frame to the next, so the steps within a test
 * depend on their order. A button with a tap counter shows which presses the UI claims.
 */
#include <gtest/gtest.h>

#include "platform/render/WindowInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

class TapCounter : public Component {
public:
    int taps = 0;
    void Tapped() { ++taps; }
    // The name given here is what the EntryBinding in AddButton refers to; the two strings must
    // match for a click to reach the counter.
    static void Describe(TypeBuilder<TapCounter>& t) { t.Entry("Tapped", &TapCounter::Tapped); }
};
BS_REGISTER_COMPONENT(TapCounter)

const Vec2 kScreen(1000, 500);  // stick ring radius 0.11 * 500 = 55

class WindowInputTest : public ::testing::Test {
protected:
    WindowInputTest() : input(*w) {}

    // A 200 x 100 button in the screen's top-left corner (input points: x 0..200, y 400..500).
    TapCounter& AddButton() {
        SceneObject& o = w->CreateObject("button");
        auto& rect = o.Add<UiRect>();
        // With anchors and pivot all at (0, 1) the rect hangs from the corner and sizeDelta is its
        // whole size: its lower edge is at 500 - 100 = 400.
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0, 1);
        rect.sizeDelta = Vec2(200, 100);
        auto& counter = o.Add<TapCounter>();
        o.Add<Button>().onClick.push_back(EntryBinding{o.ref(), "TapCounter", "Tapped", true});
        return counter;
    }
    // One frame of events, then the world's frame on what they wrote.
    template <class Events>
    void Frame(Events events, HeldKeys keys = {}) {
        input.BeginFrame(kScreen);
        events();
        input.EndFrame(keys);
        w.Frames(1);
    }
    const Input& in() { return w->input; }

    // Must stay declared before input: the constructor builds input from *w, and members are
    // initialised in declaration order and destroyed in reverse.
    test::TestWorld w{true};
    WindowInput input;
};

TEST_F(WindowInputTest, TheMouseIsTheFirstTouchUntilAFingerIsDown) {
    Frame([&] { input.MouseButton(0, true, Vec2(500, 250)); });
    ASSERT_EQ(in().touchCount, 1);
    EXPECT_EQ(in().touches[0].phase, TouchPhase::Began);
    EXPECT_TRUE(in().mouseDown[0]);
    EXPECT_TRUE(in().mouseHeld[0]);

    Frame([&] { input.MouseMoved(Vec2(520, 240), Vec2(20, -10)); });
    EXPECT_EQ(in().touches[0].phase, TouchPhase::Moved);
    EXPECT_FALSE(in().mouseDown[0]) << "down lasts one frame";
    // The axes read a tenth of the pixel delta: (20, -10) gives (2, -1).
    EXPECT_FLOAT_EQ(in().GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in().GetAxis("Mouse Y"), -1.0f);

    Frame([&] { input.MouseButton(0, false, Vec2(520, 240)); });
    EXPECT_EQ(in().touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(in().mouseUp[0]);
    // An ended touch is reported for one frame; the empty frame after it drops the touch.
    Frame([] {});
    EXPECT_EQ(in().touchCount, 0);

    // With a finger down the mouse button no longer makes a touch of its own.
    Frame([&] {
        input.FingerDown(42, Vec2(100, 100));
        input.MouseButton(0, true, Vec2(800, 100));
    });
    ASSERT_EQ(in().touchCount, 1);
    // The two presses are at different places, so the position tells that the one touch is the
    // finger's.
    EXPECT_EQ(in().touches[0].position, Vec2(100, 100));
    EXPECT_TRUE(in().mouseHeld[0]) << "the button itself still reads as held";
}

TEST_F(WindowInputTest, TapsClickTheButtonUnderThemButDragsDoNot) {
    TapCounter& counter = AddButton();
    struct Case {
        const char* what;
        Vec2 press, release;
        int clicks;
        // A contact pressed on the button is the button's: the game sees no touch.
        int touches;
    };
    // The first release is 5 pixels off but still inside the button. The last ends at y 300, below
    // the button's edge at 400, so it clicks nothing, yet the press stays claimed and the game
    // sees no touch.
    const Case cases[] = {
        {"tap on the button", Vec2(50, 450), Vec2(55, 452), 1, 0},
        {"tap beside it", Vec2(300, 450), Vec2(300, 450), 0, 1},
        {"drag off it", Vec2(50, 450), Vec2(150, 300), 0, 0},
    };
    for (const Case& c : cases) {
        counter.taps = 0;
        Frame([&] { input.MouseButton(0, true, c.press); });
        EXPECT_EQ(counter.taps, 0) << c.what << ": clicks wait for the release";
        EXPECT_EQ(in().touchCount, c.touches) << c.what;
        Frame([&] {
            input.MouseMoved(c.release, c.release - c.press);
            input.MouseButton(0, false, c.release);
        });
        EXPECT_EQ(counter.taps, c.clicks) << c.what;
        // Lets the ended contact go, so that the next case starts with nothing down.
        Frame([] {});
    }

    // An input field under the tap takes it instead.
    input.tapField = [](Vec2 topLeft) { return topLeft.x < 100; };
    counter.taps = 0;
    Frame([&] { input.FingerDown(1, Vec2(50, 450)); });
    Frame([&] { input.FingerUp(1, Vec2(50, 450)); });
    EXPECT_EQ(counter.taps, 0);
}

TEST_F(WindowInputTest, TheStickFollowsTheFirstDragAndAddsToTheKeys) {
    // Only the last step presses on it; the earlier fingers land clear of its rect.
    AddButton();
    Frame([&] { input.FingerDown(1, Vec2(500, 250)); });
    EXPECT_EQ(in().joystick, Vec2(0));
    // A drag of 55 pixels, the ring's radius on this screen, is a full deflection.
    Frame([&] { input.FingerMoved(1, Vec2(500 + 55, 250)); });
    EXPECT_NEAR(in().joystick.x, 1, 1e-4f);
    EXPECT_NEAR(in().joystick.y, 0, 1e-4f);
    EXPECT_TRUE(input.stick().engaged());

    // A second finger does not move the stick; the first finger's lift ends it.
    Frame([&] { input.FingerDown(2, Vec2(900, 50)); input.FingerMoved(2, Vec2(950, 50)); });
    EXPECT_NEAR(in().joystick.x, 1, 1e-4f);
    Frame([&] { input.FingerUp(1, Vec2(555, 250)); });
    EXPECT_EQ(in().joystick, Vec2(0));

    // Keys alone, then keys with the stick: diagonals are normalised, the sum is clamped.
    HeldKeys diagonal;
    diagonal.direction = Vec2(1, 1);
    Frame([] {}, diagonal);
    EXPECT_NEAR(glm::length(in().joystick), 1, 1e-4f);
    Frame([&] { input.FingerUp(2, Vec2(950, 50)); input.FingerDown(3, Vec2(500, 250)); input.FingerMoved(3, Vec2(500, 250 + 55)); }, diagonal);
    // The sum is clamped on each axis, not by length: x keeps the keys' 0.71, y would be 1.71 and
    // stops at 1, and the vector's length is then about 1.22.
    EXPECT_NEAR(in().joystick.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(in().joystick.y, 1, 1e-6f) << "0.71 from the keys plus 1 from the stick, clamped";

    // A press that lands on a button never starts the stick.
    Frame([&] { input.FingerUp(3, Vec2(500, 305)); });
    // The drag is 100 pixels, more than the ring's radius, so a stick started here would read
    // full.
    Frame([&] { input.FingerDown(4, Vec2(50, 450)); input.FingerMoved(4, Vec2(150, 450)); });
    EXPECT_EQ(in().joystick, Vec2(0));
    EXPECT_FALSE(input.stick().held());
}

TEST_F(WindowInputTest, EscapeQuitsAndLosingFocusPausesAndLetsGo) {
    Frame([&] { input.MouseButton(0, true, Vec2(500, 250)); });
    // No release event is sent: losing focus alone has to end the press of the frame before.
    Frame([&] { input.FocusChanged(false); });
    EXPECT_TRUE(w->paused());
    ASSERT_EQ(in().touchCount, 1);
    EXPECT_EQ(in().touches[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(in().mouseHeld[0]);
    Frame([] {});
    EXPECT_EQ(in().touchCount, 0);
    const double before = w->time.time;
    Frame([] {});
    EXPECT_EQ(w->time.time, before) << "paused clocks stand still";

    Frame([&] { input.FocusChanged(true); });
    EXPECT_FALSE(w->paused());
    // Checked before Escape, so that the request below can only come from the key and not from the
    // focus changes.
    EXPECT_FALSE(w->quitRequested());
    Frame([&] { input.EscapePressed(); });
    EXPECT_TRUE(w->quitRequested());
}

}  // namespace
}  // namespace bs
