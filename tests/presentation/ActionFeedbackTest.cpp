// Feedback on every action: puffs at new soldiers, sparks at blows, a shake of the view at hits on
// the player's core, "+N" as stacks land; the player's own chops louder than the computer
// workers'; the water's rim; and none of it changes how a seeded round plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "agents/AIManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ActionFeedback.h"
#include "presentation/WaterEdge.h"
#include "tests/presentation/GameSceneRound.h"

namespace bs {
namespace {

// The game scene on seed 1, its effects shown or not.
struct FeedbackRound : test::GameSceneRound {
    FeedbackRound(const std::string& input, bool effects, int level = 1)
        : GameSceneRound(input, 1, level), feedback(world->FindFirst<ActionFeedback>()) {
        // A headless world draws nothing and so shows none; this one is looked at.
        if (feedback) feedback->whenUnseen = effects;
    }
    bool ok() const { return loaded() && feedback; }

    ActionFeedback* feedback;
};

// The idle player's round: green's soldiers come and hack at the blue core from 24.7 s.
constexpr const char* kIdle = "tap@1";

TEST(ActionFeedback, EachActionShowsAndTheRoundPlaysTheSameWithOrWithoutIt) {
    FeedbackRound shown(kIdle, true), plain(kIdle, false);
    ASSERT_TRUE(shown.ok() && plain.ok());
    bool shook = false;
    for (double t = 0.5; t <= 27; t += 0.5) {
        shown.RunTo(t);
        plain.RunTo(t);
        if (auto* cam = Camera::Current(*shown.world)) shook = shook || cam->shake != Vec3(0);
        Random a = shown.world->random, b = plain.world->random;
        ASSERT_EQ(a.Next(), b.Next()) << t;
        ASSERT_EQ(shown.manager->greenAIManager->gameObject().position(),
                  plain.manager->greenAIManager->gameObject().position())
            << t;
        ASSERT_EQ(shown.manager->greenAIManager->cornermenID, plain.manager->greenAIManager->cornermenID)
            << t;
    }
    const ActionFeedback& f = *shown.feedback;
    // A puff for each soldier green made, sparks at its blows on blue's core, and a shake.
    EXPECT_EQ(f.puffs(), shown.manager->greenAIManager->cornermenID);
    EXPECT_GT(f.puffs(), 0);
    EXPECT_GT(f.sparkBursts(), 0);
    EXPECT_GT(f.shakes(), 0);
    EXPECT_TRUE(shook);
    EXPECT_EQ(f.pops(), 0) << "the idle player's worker carried nothing";
    EXPECT_EQ(plain.feedback->puffs() + plain.feedback->sparkBursts() + plain.feedback->shakes(), 0);
}

TEST(ActionFeedback, StacksLandingShowPlusOneAndYourChopsAreTheLoudest) {
    // Walk to the nearest tower and chop it: three blows, three stacks (the last at 3.8 s).
    FeedbackRound r("tap@0.5 stick@1:0.35,0.94:0.44", true);
    ASSERT_TRUE(r.ok());
    Audio& audio = *r.world->System<Audio>();
    const uint64_t firstCue = audio.cueCount();
    const size_t firstPlayed = r.sink->played.size();
    r.RunTo(4.2);
    AIManager& player = *r.manager->blueAIManager;
    ASSERT_EQ(player.collectedBricks, 3);
    EXPECT_EQ(r.feedback->pops(), 3);
    SceneObject* pop = r.world->FindByName("Stack pop");
    ASSERT_TRUE(pop) << "the last one still rises";
    EXPECT_EQ(pop->child(0)->Get<TextLabel>()->text, "+1");
    // Every sound raised at a place reached the sink in order; the chops by the player's worker
    // are heard at least twice as loud as any computer worker's.
    ASSERT_EQ(r.sink->played.size() - firstPlayed, audio.cueCount() - firstCue);
    float quietestOwn = 2, loudestOther = 0;
    int own = 0;
    for (uint64_t n = firstCue; n < audio.cueCount(); ++n) {
        const Audio::Cue& cue = audio.cue(n);
        if (cue.sound != Sound::Chop) continue;
        const float gain = r.sink->played[firstPlayed + (n - firstCue)].gain;
        const bool mine = FlatDistance(cue.where, player.gameObject().position()) < 0.5f;
        if (mine) {
            ++own;
            quietestOwn = std::min(quietestOwn, gain);
        } else {
            loudestOther = std::max(loudestOther, gain);
        }
    }
    EXPECT_EQ(own, 3);
    EXPECT_GT(loudestOther, 0);
    EXPECT_GE(quietestOwn, 2 * loudestOther);
}

TEST(WaterEdge, ARimLiesAlongEveryEdgeThatFacesWaterAndOffTheGround) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        FeedbackRound r("", false, level);
        ASSERT_TRUE(r.ok());
        r.RunTo(0.1);
        auto* edge = r.world->FindFirst<WaterEdge>();
        ASSERT_TRUE(edge);
        EXPECT_GE(edge->strips(), 4);
        std::vector<Bounds> ground;
        for (auto* o : r.world->objects())
            if (auto* c = o->Get<Collider>(); c && c->walkable && o->activeInHierarchy())
                ground.push_back(c->WorldBounds());
        int strips = 0;
        for (SceneObject* strip : edge->gameObject().children()) {
            ++strips;
            EXPECT_TRUE(strip->Get<MeshRenderer>());
            EXPECT_FALSE(strip->Get<Collider>()) << "only looks";
            const Vec3 p = strip->position();
            // Its middle is off the ground but within its width of some ground.
            bool onGround = false, nearGround = false;
            for (const Bounds& g : ground) {
                onGround = onGround || (p.x > g.min.x && p.x < g.max.x && p.z > g.min.z && p.z < g.max.z);
                nearGround = nearGround || (p.x > g.min.x - edge->width && p.x < g.max.x + edge->width &&
                                            p.z > g.min.z - edge->width && p.z < g.max.z + edge->width);
            }
            EXPECT_FALSE(onGround) << strip->name;
            EXPECT_TRUE(nearGround) << strip->name;
        }
        EXPECT_EQ(strips, edge->strips());
    }
}

}  // namespace
}  // namespace bs
