// tools/balance_report.py on small made-up runs: the page and its plots, a run where a level
// has no win, two runs compared, and the one line it gives for a folder without rounds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/TestWorld.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// Feeds small made-up match logs to the report script through the shell and checks its exit code,
// its console text and the files it leaves. Each Made becomes one JSON line through Round; Rounds
// and ManyRounds join such lines into a matches.jsonl, which a test writes to a temporary folder
// before RunTool starts the script on it. RunTool leaves the script's output in out.txt in that
// folder, so a test reads that file after the run. The folder is the only thing the tests and the
// script share.
struct Made {
    int seed, level;
    const char* pilot;
    const char* outcome;
    double seconds;
    const char* blueCore;
    const char* greenCore;
    const char* firstHit;  // the row's "firstCoreHit"
};

// Pilot and outcome are put between quotes, while the core series and firstHit go in bare, so
// those three must already be valid JSON. Each core series needs three values to line up with the
// fixed times 0, 5 and 10. The soldier counts and final cores are the same in every row, whatever
// the outcome says.
std::string Round(const Made& m) {
    std::ostringstream s;
    s << R"({"seed":)" << m.seed << R"(,"level":)" << m.level << R"(,"pilot":")" << m.pilot << R"(","outcome":")"
      << m.outcome << R"(","matchSeconds":)" << m.seconds
      << R"(,"frames":100,"soldiers":{"blue":{"melee":{"spawned":2,"lost":1},)"
      << R"("ranged":{"spawned":1,"lost":0}},"green":{"melee":{"spawned":3,"lost":3},"ranged":{"spawned":0,"lost":0}}},)"
      << R"("cores":{"blue":30,"green":0},"healthTower":"blue","firstCoreHit":)" << m.firstHit
      << R"(,"timeline":{"t":[0,5,10],"blueCore":)" << m.blueCore << R"(,"greenCore":)" << m.greenCore
      << R"(,"blueSoldiers":[0,2,3],"greenSoldiers":[0,1,1]},"wallMs":3.5})";
    return s.str();
}

// Ends every row with a newline, giving one JSON object per line.
std::string Rounds(std::initializer_list<Made> rounds) {
    std::string out;
    for (const Made& m : rounds) out += Round(m) + "\n";
    return out;
}

// Many rounds of one level and pilot, `wins` of them won.
std::string ManyRounds(int count, int wins) {
    std::string out;
    // The wins come first: with 40 rounds and 10 wins, i from 0 to 9 wins and 10 to 39 loses.
    // Lengths cycle from 30 to 36 seconds by index, so two runs of equal count differ in nothing
    // but their outcomes.
    for (int i = 0; i < count; ++i)
        out += Round({i + 1, 1, "autoplay", i < wins ? "win" : "lose", 30.0 + i % 7, "[30,30,30]", "[30,20,0]",
                      R"({"blue":12.5,"green":9.0})"}) +
               "\n";
    return out;
}

const std::string kPython = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";

// The arguments reach the shell as they are, so callers must quote their own paths. Standard error
// is sent after standard output into out.txt, so a Python traceback shows up there too.
int RunTool(const fs::path& dir, const std::string& arguments) {
    // Debian's matplotlib belongs to the system Python.
    const std::string command = kPython + " '" + (fs::path(BS_SOURCE_DIR) / "tools" / "balance_report.py").string() +
                                "' " + arguments + " > '" + (dir / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which matches neither the 0 nor the 1 the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const fs::path& dir) { return RunTool(dir, "'" + dir.string() + "'"); }

// Level 2 has only the idle baseline, which never wins: a bound of its interval at 0 wins must
// not break the win-rate plot.
TEST(BalanceReport, WritesThePageAndItsPlotsWithOnePanelPerLevel) {
    test::TempDir dir;
    // Level 1 gets two wins and a stalemate, level 2 two losses. Seeds 1 and 4 are the wins, and
    // blue's first hit is null in seed 1 alone, hence the 1 of 2, or 50 %, looked for below.
    dir.Write("matches.jsonl", Rounds({
                                   {1, 1, "autoplay", "win", 10.2, "[30,40,50]", "[30,20,0]", R"({"blue":null,"green":4.0})"},
                                   {2, 2, "idle", "lose", 8.0, "[30,10,0]", "[30,30,35]", R"({"blue":3.5,"green":null})"},
                                   {3, 1, "autoplay", "stalemate", 10.0, "[30,30,30]", "[30,30,30]", R"({"blue":null,"green":null})"},
                                   {4, 1, "autoplay", "win", 12.5, "[30,35,40]", "[30,25,0]", R"({"blue":6.0,"green":5.0})"},
                                   {5, 2, "idle", "lose", 9.0, "[30,10,0]", "[30,30,30]", R"({"blue":4.0,"green":null})"},
                               }));
    ASSERT_EQ(RunTool(dir.path()), 0) << test::ReadText(dir.path() / "out.txt");
    const std::string html = test::ReadText(dir.path() / "report.html");
    for (const char* png : {"win_rate.png", "round_lengths.png", "core_life.png", "live_soldiers.png", "core_hits.png",
                            "soldiers.png"}) {
        SCOPED_TRACE(png);
        const fs::path file = dir.path() / png;
        ASSERT_TRUE(fs::exists(file));
        // A file that merely exists could be empty or cut short, so a minimum size is asked for as
        // well.
        EXPECT_GT(fs::file_size(file), 2000u);
        std::ifstream in(file, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison
        // skips the first byte. The zeroed buffer makes a short read fail the comparison instead
        // of reading stray memory.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        EXPECT_NE(html.find(png), std::string::npos);
    }
    EXPECT_NE(html.find("<h2>Level 1</h2>"), std::string::npos);
    EXPECT_NE(html.find("<h2>Level 2</h2>"), std::string::npos);
    EXPECT_NE(html.find("<td>idle</td>"), std::string::npos) << "the idle baseline has its own rows";
    // The longest autoplay round of level 1 (seed 4), with the command that plays it again.
    EXPECT_NE(html.find("bricksiege --headless --seed 4 --level 1 --autoplay --seconds 18 --trace -"),
              std::string::npos);
    // Of level 1's two wins, the one where blue's core was never hit.
    EXPECT_NE(html.find("50.0 % (9.5-90.5) of 2"), std::string::npos);
}

TEST(BalanceReport, ComparesTwoRunsAndFlagsOnlyDifferencesBeyondNoise) {
    struct Case {
        const char* name;
        int baseWins, newWins;
        bool winsBeyondNoise;
    };
    // Out of 40 rounds, 20 against 23 wins is 50 % against 57.5 %, which must pass as noise; 10
    // against 35 is 25 % against 87.5 %, which must not.
    const Case cases[] = {
        {"the same run", 20, 20, false},
        {"a few wins apart", 20, 23, false},
        {"far apart", 10, 35, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps an earlier case's compare.html from satisfying the check at
        // the end.
        test::TempDir dir;
        dir.Write("base/matches.jsonl", ManyRounds(40, c.baseWins));
        dir.Write("new/matches.jsonl", ManyRounds(40, c.newWins));
        ASSERT_EQ(RunTool(dir.path(), "'" + (dir.path() / "base").string() + "' '" + (dir.path() / "new").string() + "'"),
                  0)
            << test::ReadText(dir.path() / "out.txt");
        const std::string out = test::ReadText(dir.path() / "out.txt");
        std::smatch row;
        // The pattern takes the table row for level 1, autoplay and blue wins up to the end of its
        // line, so the verdict is the last thing in the match.
        ASSERT_TRUE(std::regex_search(out, row, std::regex(R"(\n1 +autoplay +blue wins +[^\n]*)"))) << out;
        EXPECT_EQ(row.str().ends_with("yes"), c.winsBeyondNoise) << row.str();
        EXPECT_TRUE(fs::exists(dir.path() / "new" / "compare.html"));
    }
}

// The base run holds level 1 with autoplay and the new run level 2 with idle, so no pair of level
// and pilot occurs in both.
TEST(BalanceReport, TwoRunsWithNothingInCommonAreOneLineAndExitOne) {
    test::TempDir dir;
    dir.Write("base/matches.jsonl", ManyRounds(5, 2));
    dir.Write("new/matches.jsonl",
              Rounds({{1, 2, "idle", "lose", 8.0, "[30,10,0]", "[30,30,30]", R"({"blue":3.5,"green":null})"}}));
    EXPECT_EQ(RunTool(dir.path(), "'" + (dir.path() / "base").string() + "' '" + (dir.path() / "new").string() + "'"),
              1);
    const std::string said = test::ReadText(dir.path() / "out.txt");
    // An uncaught Python exception also exits with 1, so the exit code alone proves little;
    // exactly one newline rules out a traceback.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(BalanceReport, AFolderWithoutRoundsIsOneLineAndExitOne) {
    test::TempDir dir;
    // The file exists but holds no rows, which is a different case from a missing file.
    dir.Write("matches.jsonl", "");
    EXPECT_EQ(RunTool(dir.path()), 1);
    std::ifstream out(dir.path() / "out.txt");
    std::stringstream s;
    s << out.rdbuf();
    const std::string said = s.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(dir.path() / "report.html"));
}

}  // namespace
}  // namespace bs
