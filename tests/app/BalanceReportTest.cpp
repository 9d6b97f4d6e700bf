// tools/balance_report.py on a small made-up run: the page and its four plots, and the one line
// it gives for a folder without rounds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestWorld.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

std::string Round(int seed, int level, const char* outcome, double seconds, const char* blueCore,
                  const char* greenCore) {
    std::ostringstream s;
    s << R"({"seed":)" << seed << R"(,"level":)" << level << R"(,"pilot":"autoplay","outcome":")" << outcome
      << R"(","matchSeconds":)" << seconds << R"(,"frames":100,"soldiers":{"blue":{"melee":{"spawned":2,"lost":1},)"
      << R"("ranged":{"spawned":1,"lost":0}},"green":{"melee":{"spawned":3,"lost":3},"ranged":{"spawned":0,"lost":0}}},)"
      << R"("cores":{"blue":30,"green":0},"healthTower":"blue","timeline":{"t":[0,5,10],"blueCore":)" << blueCore
      << R"(,"greenCore":)" << greenCore << R"(,"blueSoldiers":[0,2,3],"greenSoldiers":[0,1,1]},"wallMs":3.5})";
    return s.str();
}

int RunTool(const fs::path& dir) {
    // Debian's matplotlib belongs to the system Python.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + (fs::path(BS_SOURCE_DIR) / "tools" / "balance_report.py").string() +
                                "' '" + dir.string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BalanceReport, WritesThePageAndFourPlotsThatAreNotEmpty) {
    test::TempDir dir;
    dir.Write("matches.jsonl", Round(1, 1, "win", 10.2, "[30,40,50]", "[30,20,0]") + "\n" +
                                   Round(2, 2, "lose", 8.0, "[30,10,0]", "[30,30,35]") + "\n" +
                                   Round(3, 1, "stalemate", 10.0, "[30,30,30]", "[30,30,30]") + "\n" +
                                   Round(4, 2, "win", 12.5, "[30,35,40]", "[30,25,0]") + "\n");
    ASSERT_EQ(RunTool(dir.path()), 0) << std::ifstream(dir.path() / "out.txt").rdbuf();
    std::ifstream page(dir.path() / "report.html");
    std::stringstream html;
    html << page.rdbuf();
    for (const char* png : {"win_rate.png", "round_lengths.png", "core_life.png", "live_soldiers.png"}) {
        SCOPED_TRACE(png);
        const fs::path file = dir.path() / png;
        ASSERT_TRUE(fs::exists(file));
        EXPECT_GT(fs::file_size(file), 2000u);
        std::ifstream in(file, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        EXPECT_NE(html.str().find(png), std::string::npos);
    }
    EXPECT_NE(html.str().find("<td>4</td>"), std::string::npos) << "four rounds in the table";
}

TEST(BalanceReport, AFolderWithoutRoundsIsOneLineAndExitOne) {
    test::TempDir dir;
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
