// Timed sequences: start by name, waits on the three clocks, several runs, and their ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

class Waiter : public Component {
public:
    float seconds = 1;
    std::vector<std::string> marks;  // "begin" / "end" with the frame number

    Sequence Scaled() {
        marks.push_back("begin@" + std::to_string(time().frameCount));
        co_await Wait(seconds);
        marks.push_back("end@" + std::to_string(time().frameCount));
    }
    Sequence Realtime() {
        co_await WaitRealtime(seconds);
        marks.push_back("end@" + std::to_string(time().frameCount));
    }
    Sequence OneFrame() {
        co_await NextFrame();
        marks.push_back("end@" + std::to_string(time().frameCount));
    }
    Sequence Forever() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    int ticks = 0;

    static void Describe(TypeBuilder<Waiter>& t) {
        t.Sequence("Scaled", &Waiter::Scaled)
            .Sequence("Realtime", &Waiter::Realtime)
            .Sequence("OneFrame", &Waiter::OneFrame)
            .Sequence("Forever", &Waiter::Forever);
    }
};
BS_REGISTER_COMPONENT(Waiter)

class SequenceTest : public ::testing::Test {
protected:
    Waiter& Make() { return w->CreateObject("waiter").Add<Waiter>(); }
    test::TestWorld w;
};

TEST_F(SequenceTest, WaitsResumeOnTheFirstFrameAtOrPastTheirDeadline) {
    struct Case {
        const char* sequence;
        float seconds;
        float timeScale;
        int framesRun;
        const char* expectedEnd;  // nullptr: still waiting
    };
    const Case cases[] = {
        {"Scaled", 0.5f, 1, 40, "end@30"},     // 30 frames of 1/60 s
        {"Scaled", 0.5f, 2, 40, "end@15"},     // double speed: half the frames
        {"Scaled", 0.5f, 0, 600, nullptr},     // stopped clock: never
        {"Scaled", 0, 1, 3, "end@1"},          // zero wait: the next frame, never the same one
        {"Realtime", 0.5f, 0, 40, "end@30"},   // real seconds ignore the time scale
        {"OneFrame", 0, 0, 3, "end@1"},        // one frame, even when stopped
    };
    for (const auto& c : cases) {
        test::TestWorld tw;
        auto& waiter = tw->CreateObject("waiter").Add<Waiter>();
        waiter.seconds = c.seconds;
        tw->time.timeScale = c.timeScale;
        ASSERT_TRUE(waiter.StartSequence(c.sequence));
        tw.Frames(c.framesRun);
        const bool ended = !waiter.marks.empty() && waiter.marks.back().starts_with("end");
        if (c.expectedEnd) {
            ASSERT_TRUE(ended) << c.sequence << " " << c.seconds << " at scale " << c.timeScale;
            EXPECT_EQ(waiter.marks.back(), c.expectedEnd) << c.sequence << " at scale " << c.timeScale;
        } else {
            EXPECT_FALSE(ended) << c.sequence << " at scale " << c.timeScale;
        }
    }
}

TEST_F(SequenceTest, TheBodyRunsAtOnceUpToItsFirstWait) {
    auto& waiter = Make();
    waiter.StartSequence("Scaled");
    EXPECT_EQ(waiter.marks, (std::vector<std::string>{"begin@0"}));
}

TEST_F(SequenceTest, RunsOfOneNameGoSideBySideAndStopTogether) {
    auto& waiter = Make();
    waiter.StartSequence("Forever");
    waiter.StartSequence("Forever");
    w.Frames(5);
    EXPECT_EQ(waiter.ticks, 10);
    waiter.StopAllSequences();
    w.Frames(5);
    EXPECT_EQ(waiter.ticks, 10);
}

TEST_F(SequenceTest, ARunEndsWithItsOwnerObjectAndWithTheScene) {
    test::TestWorld own(true);
    own.assets.Write("scenes/empty.json", R"({"objects": []})");
    ASSERT_TRUE(own->LoadSceneNow("empty"));

    auto& a = own->CreateObject("a").Add<Waiter>();
    a.StartSequence("Forever");
    own->Destroy(a.gameObject());
    own.Frames(3);  // resuming a run of a destroyed owner would be a use after free

    auto& b = own->CreateObject("b").Add<Waiter>();
    b.StartSequence("Forever");
    own.Frames(1);
    own->LoadScene("empty");
    own.Frames(3);
    EXPECT_EQ(own->scheduler().size(), 0u);
}

// Calling a sequence member directly (instead of StartSequence) once parked a frame that the
// dropped return value then freed: the scheduler resumed freed memory. The scheduler owns every
// run from its first instruction, so a direct call is simply a run.
TEST_F(SequenceTest, ADirectCallIsARunOwnedByTheScheduler) {
    struct Case {
        const char* name;
        int framesBefore;   // frames run after the call, before the owner goes
        bool destroyOwner;  // then the owner object is destroyed
        const char* expectedLast;
        size_t runsLeft;
    };
    const Case cases[] = {
        {"runs to its end", 40, false, "end@30", 0},
        {"still waiting", 10, false, "begin@0", 1},
        {"ends with its owner", 10, true, "begin@0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld tw;
        Ref<Waiter> waiter = &tw->CreateObject("waiter").Add<Waiter>();
        waiter->seconds = 0.5f;
        (void)waiter->Scaled();  // the returned value is dropped at once
        tw.Frames(c.framesBefore);
        std::vector<std::string> marks = waiter->marks;
        if (c.destroyOwner) {
            tw->Destroy(waiter->gameObject());
            tw.Frames(40);
        }
        EXPECT_EQ(marks.back(), c.expectedLast);
        EXPECT_EQ(tw->scheduler().size(), c.runsLeft);
    }
}

TEST_F(SequenceTest, AnUnknownNameIsReportedAndStartsNothing) {
    LogCapture log;
    auto& waiter = Make();
    EXPECT_FALSE(waiter.StartSequence("Sprint"));
    EXPECT_TRUE(log.Contains("Sprint"));
}

}  // namespace
}  // namespace bs
