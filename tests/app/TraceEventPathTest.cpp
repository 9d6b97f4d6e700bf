// The trace's one path for the events the game raises: kept by the world while someone records,
// written after the frame with the time and frame they were raised in, none lost when the trace
// ends between frames, none kept while nobody records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/Trace.h"
#include "match/GameEvents.h"
#include "tests/support/TestWorld.h"

namespace bs::test {
namespace {

TEST(TraceEventPath, RaisedEventsAreWrittenInOrderWithTheFrameTheyWereRaisedIn) {
    TestWorld w;
    std::ostringstream out;
    auto trace = std::make_unique<TraceObserver>(*w, out);
    w.Frames(1);
    RaiseEvent(*w, event::Shot{Cornerman::Green, 4});
    w.Frames(1);
    RaiseEvent(*w, event::SoldierDeath{Cornerman::Player, CreepType::Ranged, 2});
    trace->AfterFrame();
    EXPECT_EQ(
        out.str(),
        "{\"t\":0.017,\"frame\":1,\"event\":\"shot\",\"team\":\"Green\",\"id\":4}\n"
        "{\"t\":0.033,\"frame\":2,\"event\":\"death\",\"team\":\"Player\",\"type\":\"Ranged\",\"id\":2}\n");

    out.str("");
    w.Frames(1);
    RaiseEvent(*w, event::SoldierHit{Cornerman::Yellow, 3, -1});
    trace.reset();
    EXPECT_EQ(out.str(),
              "{\"t\":0.05,\"frame\":3,\"event\":\"hit\",\"team\":\"Yellow\",\"victim\":3,\"life\":-1}\n")
        << "raised after the last frame's drain";

    RaiseEvent(*w, event::Shot{Cornerman::Purple, 1});
    out.str("");
    TraceObserver later(*w, out);
    later.AfterFrame();
    EXPECT_EQ(out.str(), "") << "nobody recorded when it was raised";
}

}  // namespace
}  // namespace bs::test
