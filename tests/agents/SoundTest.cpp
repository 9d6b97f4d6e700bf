// The game raises its effects at the moments they happen: every blow, every stack landing on a
// back, every soldier, and one sting when the round ends.
#include <gtest/gtest.h>

#include "match/GameNames.h"
#include "platform/audio/Audio.h"
#include "tests/agents/AgentWorld.h"

namespace bs {
namespace {

// Keeps what `world` plays from now on.
RecordingSink& Listen(World& world) {
    auto sink = std::make_unique<RecordingSink>();
    RecordingSink& heard = *sink;
    world.System<Audio>()->SetSink(std::move(sink));
    return heard;
}

TEST(SoundTest, BlowsStacksAndSoldiersEachPlayTheirEffect) {
    test::AgentWorld a;
    ASSERT_TRUE(a.ok());
    RecordingSink& heard = Listen(*a.world);
    a.Run(20);
    int blows = 0;
    for (AIManager* w : {a.blue, a.green, a.yellow, a.purple}) blows += w->record.blows;
    ASSERT_GT(blows, 0);
    EXPECT_EQ(heard.Count(Sound::Chop), blows);
    EXPECT_GT(heard.Count(Sound::BrickStack), 0);

    // Pouring nine stacks makes three soldiers: three spawn effects.
    const int before = heard.Count(Sound::Spawn);
    AIManager& w = *a.green;
    w.SetEnabled(false);
    w.StopAllSequences();
    const size_t soldiers = w.creeps.size();
    w.collectedBricks = 9;
    w.SpawnPointType = SpawnPointType::Melee;
    w.StartSequence(sequences::kFillBase);
    a.Run(3);
    ASSERT_EQ(w.creeps.size(), soldiers + 3);
    EXPECT_EQ(heard.Count(Sound::Spawn) - before, 3);
    EXPECT_EQ(heard.Count(Sound::Victory) + heard.Count(Sound::Defeat), 0);
}

TEST(SoundTest, TheRoundsEndStingSoundsOnceForEachEnding) {
    struct Case {
        GameState end;
        Sound sting, other;
    };
    const Case cases[] = {{GameState::Win, Sound::Victory, Sound::Defeat}, {GameState::Lose, Sound::Defeat, Sound::Victory}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.end));
        test::AgentWorld a;
        ASSERT_TRUE(a.ok());
        RecordingSink& heard = Listen(*a.world);
        a.Run(1);
        a.m->gameState = c.end;
        a.Run(1);
        EXPECT_EQ(heard.Count(c.sting), 1);
        EXPECT_EQ(heard.Count(c.other), 0);
    }
}

}  // namespace
}  // namespace bs
