/*
 * Checks the two steps from raw finger events to stick input. TouchTracker takes presses, moves
 * and releases as they come, and WriteFrame turns them into the touch list of one frame, so the
 * tests call it once per simulated frame. FloatingStick turns a drag, measured from where it
 * began, into a direction value and a knob position.
 */
#include <gtest/gtest.h>

#include "platform/render/FloatingStick.h"
#include "platform/render/TouchTracker.h"

namespace bs {
namespace {

TEST(TouchTracker, ReportsEachPhaseOnceInOrder) {
    TouchTracker t;
    Input in;
    t.Press(7, Vec2(10, 20));
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    EXPECT_TRUE(in.firstTouchBeganSinceStep);
    // Cleared by hand so that the check after the next WriteFrame shows a finger merely held does
    // not set it again.
    in.firstTouchBeganSinceStep = false;  // a fixed step consumed it

    t.WriteFrame(in);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Stationary);
    EXPECT_FALSE(in.firstTouchBeganSinceStep);

    t.Move(7, Vec2(15, 18));
    t.WriteFrame(in);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches[0].deltaPosition, Vec2(5, -2));

    // A release carries its own position, and the finger stays in the list for one more frame to
    // report Ended there.
    t.Release(7, Vec2(16, 18));
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches[0].position, Vec2(16, 18));

    t.WriteFrame(in);
    EXPECT_EQ(in.touchCount, 0);
}

TEST(TouchTracker, ATapInsideOneFrameStillBeginsAndThenEnds) {
    TouchTracker t;
    Input in;
    t.Press(1, Vec2(5, 5));
    // Both events arrive before any WriteFrame. The end is held back a frame, so a reader that
    // looks once per frame still sees the touch begin.
    t.Release(1, Vec2(5, 5));
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    t.WriteFrame(in);
    EXPECT_EQ(in.touchCount, 0);
}

TEST(TouchTracker, FingersKeepPressOrderAndReuseTheLowestFreeId) {
    TouchTracker t;
    Input in;
    t.Press(100, Vec2(1, 1));
    t.Press(200, Vec2(2, 2));
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 2);
    EXPECT_EQ(in.touches[0].fingerId, 0);
    EXPECT_EQ(in.touches[1].fingerId, 1);

    t.Release(100, Vec2(1, 1));
    t.WriteFrame(in);
    // The first call reports finger 100 as Ended, the second drops it. The remaining finger moves
    // to index 0 but keeps fingerId 1, so an index does not identify a finger across frames.
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].fingerId, 1);
    EXPECT_EQ(in.touches[0].position, Vec2(2, 2));

    t.Press(300, Vec2(3, 3));
    t.WriteFrame(in);
    ASSERT_EQ(in.touchCount, 2);
    EXPECT_EQ(in.touches[1].fingerId, 0) << "the freed id comes back";
    EXPECT_EQ(in.touches[1].phase, TouchPhase::Began);

    t.ReleaseAll();
    t.WriteFrame(in);
    for (int i = 0; i < in.touchCount; ++i) EXPECT_EQ(in.touches[i].phase, TouchPhase::Ended);
    t.WriteFrame(in);
    EXPECT_EQ(in.touchCount, 0);
}

struct StickCase {
    const char* what;
    Vec2 thumb;  // offset from where the drag began, ring radius 100, dead zone 0.2
    Vec2 value;
    Vec2 knob;
};

TEST(FloatingStick, ReadsTheThumbOffsetWithADeadZoneAndKeepsTheKnobOnTheRing) {
    // Past the dead zone the value is rescaled to start from 0: at 60 of 100 it is (0.6 - 0.2) /
    // (1 - 0.2) = 0.5. Offset (300, 400) is 500 long, so the value is cut to length 1 and the knob
    // to the radius, at (60, 80). Inside the dead zone the knob still follows the thumb.
    const StickCase cases[] = {
        {"inside the dead zone", Vec2(15, 0), Vec2(0), Vec2(15, 0)},
        {"halfway past the dead zone", Vec2(0, 60), Vec2(0, 0.5f), Vec2(0, 60)},
        {"on the ring", Vec2(-100, 0), Vec2(-1, 0), Vec2(-100, 0)},
        {"far beyond the ring", Vec2(300, 400), Vec2(0.6f, 0.8f), Vec2(60, 80)},
    };
    for (const StickCase& c : cases) {
        FloatingStick s;
        s.radius = 100;
        s.deadZone = 0.2f;
        const Vec2 origin(500, 300);
        s.Begin(origin);
        s.Drag(origin + c.thumb);
        EXPECT_NEAR(s.value().x, c.value.x, 1e-4f) << c.what;
        EXPECT_NEAR(s.value().y, c.value.y, 1e-4f) << c.what;
        EXPECT_NEAR(s.knob().x - origin.x, c.knob.x, 1e-3f) << c.what;
        EXPECT_NEAR(s.knob().y - origin.y, c.knob.y, 1e-3f) << c.what;
        EXPECT_EQ(s.engaged(), c.value != Vec2(0)) << c.what;
        s.End();
        EXPECT_EQ(s.value(), Vec2(0));
        s.Drag(origin + Vec2(90, 0));
        EXPECT_EQ(s.value(), Vec2(0)) << "a released stick ignores drags";
    }
}

}  // namespace
}  // namespace bs
