// The game's words bind to data made by the level designer, so their numbers and texts are fixed.
#include <gtest/gtest.h>

#include "match/Enums.h"
#include "match/GameNames.h"

namespace bs {
namespace {

// Pins the numbers of chosen enumerators and the text of the brick icon triggers. NumberOf walks
// an enumeration's name table and returns the value of the first exact, case-sensitive match, or
// -1 when no name matches. The table test then compares each result with a written-out number, so
// renaming or renumbering a listed enumerator fails here instead of when data is loaded.
template <class E>
int NumberOf(const char* name) {
    for (auto& [n, v] : EnumNames<E>::values)
        if (std::string_view(n) == name) return static_cast<int>(v);
    return -1;
}

TEST(VocabularyTest, EnumerationsKeepTheirNamesAndNumbers) {
    struct Case {
        const char* enumeration;
        const char* name;
        int got;
        int expected;
    };
    // The lookups run while this table is built. A name that is gone yields -1, which differs from
    // every expected number, so it shows up as a failed row.
    const Case cases[] = {
        {"Cornerman", "Player", NumberOf<Cornerman>("Player"), 0},
        {"Cornerman", "Purple", NumberOf<Cornerman>("Purple"), 3},
        {"MidMan", "Green", NumberOf<MidMan>("Green"), 1},
        {"MidMan", "Yellow", NumberOf<MidMan>("Yellow"), 2},
        {"GameState", "None", NumberOf<GameState>("None"), 0},
        {"GameState", "Start", NumberOf<GameState>("Start"), 1},
        {"GameState", "Win", NumberOf<GameState>("Win"), 2},
        {"GameState", "Lose", NumberOf<GameState>("Lose"), 3},
        {"GameState", "Fall", NumberOf<GameState>("Fall"), 4},
        {"PlayState", "none", NumberOf<PlayState>("none"), 0},
        {"PlayState", "FillBase", NumberOf<PlayState>("FillBase"), 4},
        {"PlayState", "GoToCollectHP", NumberOf<PlayState>("GoToCollectHP"), 6},
        {"FightWhom", "Blue", NumberOf<FightWhom>("Blue"), 0},
        {"FightWhom", "None", NumberOf<FightWhom>("None"), 4},
        {"SpawnPoints", "Purple", NumberOf<SpawnPoints>("Purple"), 3},
        {"SpawnPointType", "Ranged", NumberOf<SpawnPointType>("Ranged"), 1},
        {"CreepType", "Melee", NumberOf<CreepType>("Melee"), 0},
        {"WhoKilledWho", "PurpleKilledYellow", NumberOf<WhoKilledWho>("PurpleKilledYellow"), 1},
        {"WhoKilledWho", "YellowKilledPurple", NumberOf<WhoKilledWho>("YellowKilledPurple"), 2},
        {"WhoAttaksWho", "PurpleAttacksGreen", NumberOf<WhoAttaksWho>("PurpleAttacksGreen"), 1},
    };
    // A non-fatal check lets one run report every row that differs, labelled by enumeration and
    // name.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.enumeration << "::" << c.name;
    // The four-byte size is checked at compile time, so a narrower underlying type stops the
    // build.
    static_assert(sizeof(GameState) == 4 && sizeof(PlayState) == 4 && sizeof(MidMan) == 4);
    // A case slip in a name would stop data files from binding.
    EXPECT_EQ(NumberOf<PlayState>("None"), -1);
}

// Index 10 shows that a number of two digits is written whole, without padding.
TEST(VocabularyTest, BrickIconTriggersAreBAndTheIndexInDecimal) {
    EXPECT_EQ(anim::BrickIconTrigger(3), "b3");
    EXPECT_EQ(anim::BrickIconTrigger(10), "b10");
    EXPECT_EQ(anim::BrickIconTrigger(0), "b0");
}

}  // namespace
}  // namespace bs
