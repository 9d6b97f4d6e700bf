// The showcase scene as a player meets it: the grid built, the camera orbiting its centre, the
// overlay drawn, four legacy workers chopping their towers and filling their pads, and a button
// back to the game.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "agents/AIYedek.h"
#include "app/Trace.h"
#include "combat/CornermanManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "presentation/CameraRotate.h"
#include "presentation/FPSDisplay.h"
#include "presentation/Grid.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

TEST(Showcase, GridOrbitOverlayAndFourLegacyWorkersAtWork) {
    test::TestWorld w;
    std::ostringstream out;
    TraceObserver trace(*w, out);
    ASSERT_TRUE(w->LoadSceneNow("showcase"));
    for (int i = 0; i < 20 * 60; ++i) {
        w->Frame(test::kFrame);
        trace.AfterFrame();
    }
    Grid* grid = w->FindFirst<Grid>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->gameObject().childCount(), 121);
    EXPECT_TRUE(grid->gameObject().Find("Hexagon10|10"));
    auto* orbit = w->FindFirst<CameraRotate>();
    ASSERT_TRUE(orbit && orbit->targetObject);
    EXPECT_EQ(orbit->targetObject->name, "Centre");
    EXPECT_GT(orbit->xDeg(), 0);  // idle, it turns on its own
    EXPECT_TRUE(w->FindFirst<FPSDisplay>());

    std::map<std::string, int> chops, collects;
    int gridLines = 0;
    std::istringstream lines(out.str());
    for (std::string text; std::getline(lines, text);) {
        auto line = nlohmann::json::parse(text);
        if (line["event"] == "grid") {
            ++gridLines;
            EXPECT_EQ(line["tiles"], 121);
        }
        if (line["event"] == "chop") ++chops[line["team"]];
        if (line["event"] == "play" && line["state"] == "Collect") ++collects[line["team"]];
    }
    EXPECT_EQ(gridLines, 1);
    for (const char* team : {"Player", "Green", "Yellow", "Purple"}) {
        SCOPED_TRACE(team);
        EXPECT_GE(collects[team], 2);
        EXPECT_GE(chops[team], 6);  // two towers of three blows each
    }
    // Every team but the player's has made soldiers, standing on its pad.
    std::set<std::string> pads;
    for (SceneObject* o : w->objects())
        if (o->Get<CornermanManager>() && o->parent()) pads.insert(o->parent()->parent()->name);
    EXPECT_EQ(pads, (std::set<std::string>{"Green yard", "Yellow yard", "Purple yard"}));

    SceneObject* back = w->FindByName("Back button");
    ASSERT_TRUE(back && back->Get<Button>());
    back->Get<Button>()->Click();
    w.Frames(1);
    EXPECT_EQ(w->sceneName(), "1");
}

}  // namespace
}  // namespace bs
