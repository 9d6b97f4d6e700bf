// bricksiege simulate: its options and their errors, the slices of --shard, and short runs on
// the game's levels: the files, their agreement, repeatability, shards, an unwritable folder.
#include <gtest/gtest.h>

#include <iostream>
#include <streambuf>

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Round.h"
#include "app/Simulate.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, not an error, so a caller that needs lines has
// to check their number itself. Newlines are stripped, and a last line without one still counts.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line without its wall time, the one field that differs between two runs.
std::string WithoutWallTime(const std::string& line) {
    // The pattern includes the closing brace, so it matches only while wallMs is the last field of
    // the line: {"seed":11,"wallMs":3.5} becomes {"seed":11}. If a field were written after it,
    // nothing would be cut and the comparisons between runs would trip over the timings.
    return std::regex_replace(line, std::regex(R"(,"wallMs":[0-9.e+-]+\})"), "}");
}

TEST(SimulateOptionsTest, GoodOptionsFillTheRun) {
    std::string error;
    auto o = ParseSimulateOptions({"--matches", "200", "--jobs", "3", "--seed", "40", "--level", "both", "--pilot",
                                   "idle", "--max-seconds", "12.5", "--out", "D", "--shard", "2/5", "--report"},
                                  error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->matches, 200);
    EXPECT_EQ(o->jobs, 3);
    EXPECT_EQ(o->seed, 40u);
    // "both" has no level number of its own and is stored as 0, the value the fixture's Options()
    // sets to play both levels.
    EXPECT_EQ(o->level, 0);
    EXPECT_EQ(o->pilot, PilotMode::Idle);
    EXPECT_DOUBLE_EQ(o->maxSeconds, 12.5);
    EXPECT_EQ(o->out, "D");
    // The shard index stays one-based, as it is typed: "2/5" gives 2 and 5.
    EXPECT_EQ(o->shardIndex, 2);
    EXPECT_EQ(o->shardCount, 5);
    EXPECT_TRUE(o->report);

    // Only the one required option is given here, so everything checked below is a default.
    auto d = ParseSimulateOptions({"--matches", "3"}, error);
    ASSERT_TRUE(d) << error;
    // 0 can only come from leaving the option out; an explicit "--jobs 0" is refused, as the next
    // test checks.
    EXPECT_EQ(d->jobs, 0) << "one per core";
    EXPECT_EQ(d->level, 1);
    EXPECT_EQ(d->pilot, PilotMode::Autoplay);
    EXPECT_DOUBLE_EQ(d->maxSeconds, 900);
    EXPECT_EQ(d->shardCount, 1);
}

// The two big seeds fail for different reasons. 4294967296 does not fit in 32 bits itself, while
// 4294967295 does, but rounds take consecutive seeds, so the second of its two matches would pass
// the limit. With "--matches 1" that reason would be gone.
TEST(SimulateOptionsTest, BadOptionsGiveOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "--matches N is needed"},
        {{"--matches", "0"}, "--matches: \"0\""},
        {{"--matches", "12x"}, "--matches: \"12x\""},
        {{"--matches", "-3"}, "--matches: \"-3\""},
        {{"--matches"}, "--matches needs a value"},
        {{"--matches", "2", "--jobs", "0"}, "--jobs: \"0\""},
        {{"--matches", "2", "--seed", "4294967296"}, "--seed: \"4294967296\""},
        {{"--matches", "2", "--seed", "4294967295"}, "pass 4294967295"},
        {{"--matches", "2", "--level", "3"}, "--level: \"3\" is not 1, 2 or both"},
        {{"--matches", "2", "--pilot", "human"}, "--pilot: \"human\""},
        {{"--matches", "2", "--max-seconds", "0"}, "--max-seconds: \"0\""},
        {{"--matches", "2", "--max-seconds", "nan"}, "--max-seconds: \"nan\""},
        {{"--matches", "2", "--shard", "3/2"}, "--shard: \"3/2\""},
        {{"--matches", "2", "--shard", "0/2"}, "--shard: \"0/2\""},
        {{"--matches", "2", "--shard", "1"}, "--shard: \"1\""},
        {{"--matches", "2", "--report"}, "--report needs --out DIR"},
        {{"--matches", "2", "--out", ""}, "--out needs a folder, not an empty name"},
        {{"--matches", "2", "--fast"}, "unknown option --fast"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseSimulateOptions(c.args, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // the prefix.
        EXPECT_EQ(error.rfind("simulate: ", 0), 0u) << error;
    }
}

// ShardRange gives a half-open range: first is in the slice, last is not. Requiring every slice to
// begin where the one before ended, from 0 up to the number of matches, rules out gaps and
// overlaps without fixing how large each slice is.
TEST(SimulateOptionsTest, ShardsCoverEveryRoundOnceInOrder) {
    for (int matches : {1, 7, 200}) {
        for (int shards : {1, 2, 3, 8}) {
            SimulateOptions o;
            o.matches = matches;
            o.shardCount = shards;
            int expectedFirst = 0;
            for (int k = 1; k <= shards; ++k) {
                o.shardIndex = k;
                int first = 0, last = 0;
                ShardRange(o, first, last);
                EXPECT_EQ(first, expectedFirst) << matches << " " << k << "/" << shards;
                // Equality is allowed because a slice may be empty: 1 match over 8 shards leaves
                // seven of them with nothing to play.
                EXPECT_LE(first, last);
                expectedFirst = last;
            }
            EXPECT_EQ(expectedFirst, matches);
        }
    }
}

// Short rounds on the game's own levels: every round a stalemate at the limit unless decided.
class SimulateRun : public ::testing::Test {
protected:
    // Base options that the tests copy and alter. `out` is a name inside the test's own temporary
    // folder, so each run in a test needs a different one to keep its results apart.
    SimulateOptions Options(const std::string& out) const {
        SimulateOptions o;
        o.matches = 4;
        o.jobs = 1;
        o.seed = 11;
        o.level = 0;
        o.maxSeconds = 2;
        o.out = (dir.path() / out).string();
        return o;
    }
    // GoogleTest builds a new fixture for each test, so two tests may both use a name such as
    // "whole" without meeting.
    test::TempDir dir;
};

TEST_F(SimulateRun, WritesOneLinePerRoundAndASummaryThatAgreesWithThem) {
    const SimulateOptions o = Options("a");
    ASSERT_EQ(RunSimulate(o), 0);
    const auto lines = Lines(fs::path(o.out) / "matches.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    int stalemates = 0, wins = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        // Round i plays with the base seed plus i, here 11 to 14, so a line can be traced back to
        // the seed that gives its round.
        EXPECT_EQ(j["seed"], 11 + i);
        // i = 0, 1, 2, 3 gives levels 1, 2, 1, 2, which is why the summary below must count two
        // rounds for each level.
        EXPECT_EQ(j["level"], 1 + i % 2) << "both levels alternate, level 1 first";
        EXPECT_EQ(j["pilot"], "autoplay");
        for (const char* key :
             {"outcome", "matchSeconds", "frames", "soldiers", "cores", "healthTower", "firstCoreHit", "timeline"})
            EXPECT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j["soldiers"]["green"]["ranged"].size(), 2u);
        EXPECT_FALSE(j["timeline"]["t"].empty());
        // The outcomes are counted from the lines and then compared with the summary, so the test
        // holds however the rounds happen to end.
        stalemates += j["outcome"] == "stalemate";
        wins += j["outcome"] == "win";
        if (j["outcome"] == "stalemate") {
            EXPECT_NEAR(j["matchSeconds"].get<double>(), 2.0, 0.02);
        }
    }
    const auto summary = nlohmann::json::parse(test::ReadText(fs::path(o.out) / "summary.json"));
    EXPECT_EQ(summary["rounds"], 4);
    EXPECT_EQ(summary["stalemates"], stalemates);
    EXPECT_EQ(summary["blueWins"], wins);
    EXPECT_EQ(summary["levels"]["1"]["rounds"], 2);
    EXPECT_EQ(summary["levels"]["2"]["rounds"], 2);
    EXPECT_EQ(summary["blueWinRate95"].size(), 2u);
    // A finished run must not leave its partial file beside the results.
    EXPECT_FALSE(fs::exists(fs::path(o.out) / ".matches.jsonl.partial"));
}

// An idle blue team is marched on: its core's first hit is noted when it first loses life, and
// green's core, never reached, has none.
TEST(RoundRecord, NotesWhenEachCoreIsFirstHit) {
    test::TempDir dir;
    RoundSetup setup;
    setup.config.seed = 1;
    setup.config.dataDir = dir.path();
    setup.config.assetsDir = fs::path(BS_SOURCE_DIR) / "assets";
    setup.level = 1;
    setup.pilot = PilotMode::Idle;
    // The limit has to leave the idle side time to lose; a round cut off earlier would fail the
    // outcome check below.
    setup.maxSeconds = 90;
    const RoundResult r = PlayRound(setup);
    ASSERT_EQ(r.outcome, RoundOutcome::Lose) << r.error;
    // A negative time means the core was never hit.
    EXPECT_LT(r.greenFirstHit, 0);
    ASSERT_GT(r.blueFirstHit, 0);
    // Strictly earlier than the end, so the hit that is noted must be the first one and not the
    // one that decided the round.
    EXPECT_LT(r.blueFirstHit, r.matchSeconds);
    for (const RoundSample& s : r.samples) {
        SCOPED_TRACE(s.t);
        // Samples from the first hit onwards are left unchecked; before it the core must still
        // have its full life of 30.
        if (s.t < r.blueFirstHit) {
            EXPECT_EQ(s.blueCore, 30);
        }
    }
}

TEST_F(SimulateRun, RepeatsExactlyAndShardsAddUpToTheWholeRun) {
    SimulateOptions whole = Options("whole"), again = Options("again");
    // Apart from the output folder, the thread count is the only difference from the first run, so
    // any other difference in the lines comes from threading.
    again.jobs = 3;
    ASSERT_EQ(RunSimulate(whole), 0);
    ASSERT_EQ(RunSimulate(again), 0);
    std::vector<std::string> sharded;
    for (int k = 1; k <= 2; ++k) {
        SimulateOptions part = Options("part" + std::to_string(k));
        part.shardIndex = k;
        part.shardCount = 2;
        ASSERT_EQ(RunSimulate(part), 0);
        // Lines are appended in shard order and never sorted, so comparing by index below also
        // checks that the slices follow one another in the order of the whole run.
        for (auto& line : Lines(fs::path(part.out) / "matches.jsonl")) sharded.push_back(line);
    }
    const auto a = Lines(fs::path(whole.out) / "matches.jsonl");
    const auto b = Lines(fs::path(again.out) / "matches.jsonl");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), sharded.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(WithoutWallTime(a[i]), WithoutWallTime(b[i])) << "three threads, the same rounds";
        EXPECT_EQ(WithoutWallTime(a[i]), WithoutWallTime(sharded[i]));
    }
}

// Standard output that takes nothing (a full disk, a closed pipe): the table is the answer.
TEST_F(SimulateRun, ATableThatCannotBeWrittenFailsTheRun) {
    // Both ways into the buffer refuse: overflow() for single characters and xsputn() for blocks.
    // Either failure sets the stream's error state, which is what the run has to notice.
    struct Refusing : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } refusing;
    SimulateOptions o = Options("t");
    o.matches = 1;
    std::streambuf* kept = std::cout.rdbuf(&refusing);
    testing::internal::CaptureStderr();
    const int rc = RunSimulate(o);
    const std::string said = testing::internal::GetCapturedStderr();
    // The real buffer goes back before any check runs and before `refusing` is destroyed;
    // otherwise std::cout would be left pointing at a dead object.
    std::cout.rdbuf(kept);
    std::cout.clear();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(said.find("cannot write the table to standard output"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Shards of a run, merged in any order, give the whole run's lines (less wall times) and its
// very summary; shards that do not make one run are refused with one line naming the fault.
TEST_F(SimulateRun, MergedShardsAreTheWholeRunAndOddShardsAreRefused) {
    SimulateOptions whole = Options("whole");
    whole.matches = 6;
    ASSERT_EQ(RunSimulate(whole), 0);
    std::vector<std::string> parts;
    for (int k = 1; k <= 3; ++k) {
        // Copying `whole` keeps the seed, levels and total of 6 matches equal; a shard differs
        // only in its slice and its folder.
        SimulateOptions part = whole;
        part.out = (dir.path() / ("part" + std::to_string(k))).string();
        part.shardIndex = k;
        part.shardCount = 3;
        ASSERT_EQ(RunSimulate(part), 0);
        parts.push_back(part.out);
    }
    // This is slice 2/3 as well, so it could stand in for parts[1] in every respect but its seed.
    SimulateOptions other = whole;
    other.seed = 40;
    other.out = (dir.path() / "other").string();
    other.shardIndex = 2;
    other.shardCount = 3;
    ASSERT_EQ(RunSimulate(other), 0);

    const std::string merged = (dir.path() / "merged").string();
    // The shards are passed as 3, 1, 2, so the merge has to order them by what they contain.
    ASSERT_EQ(RunMerge({"--out", merged, parts[2], parts[0], parts[1]}), 0);
    // The summaries are compared as whole texts, so nothing in summary.json may depend on wall
    // time or on how the run was split.
    EXPECT_EQ(test::ReadText(fs::path(merged) / "summary.json"), test::ReadText(fs::path(whole.out) / "summary.json"));
    const auto a = Lines(fs::path(whole.out) / "matches.jsonl"), b = Lines(fs::path(merged) / "matches.jsonl");
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(WithoutWallTime(a[i]), WithoutWallTime(b[i]));

    // A shard whose last line was lost, and one whose data files were others.
    const fs::path cut = dir.path() / "cut", otherData = dir.path() / "otherData";
    fs::copy(parts[1], cut);
    // Only matches.jsonl is shortened. The copied summary still speaks for the lost round, and the
    // merge must notice that the two disagree.
    auto lines = Lines(cut / "matches.jsonl");
    lines.pop_back();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir.Write("cut/matches.jsonl", text);
    fs::copy(parts[1], otherData);
    auto summary = nlohmann::json::parse(test::ReadText(otherData / "summary.json"));
    // The round lines stay as they were, so this field is all the merge has to tell the shard from
    // a good one.
    summary["assets"] = "0000000000000000";
    dir.Write("otherData/summary.json", summary.dump(2));

    struct Case {
        const char* name;
        std::vector<std::string> shards;
        const char* said;
    };
    const Case cases[] = {
        {"a slice missing", {parts[0], parts[2]}, "shard 2/3 is missing"},
        {"a slice twice", {parts[0], parts[1], parts[1], parts[2]}, "are both shard 2/3"},
        {"a shard of another run", {parts[0], other.out, parts[2]}, "(its seed differs)"},
        {"a shard that lost a round", {parts[0], cut.string(), parts[2]}, "is missing (a shard is incomplete)"},
        {"other data files", {parts[0], otherData.string(), parts[2]}, "(its assets differs)"},
        {"not a shard at all", {parts[0], dir.path().string()}, "no summary.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case names the same output folder, and the last check of the loop expects no
        // matches.jsonl in it, so a refusal must come before the results are written.
        std::vector<std::string> args = {"--out", (dir.path() / "refused").string()};
        args.insert(args.end(), c.shards.begin(), c.shards.end());
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunMerge(args), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(fs::exists(dir.path() / "refused" / "matches.jsonl"));
    }
}

TEST_F(SimulateRun, AnUnwritableFolderFailsBeforePlayingAndLeavesNothing) {
    const fs::path file = dir.Write("plain-file", "not a folder");
    // Two ways to be unusable: the output path is itself a plain file, or it lies below one, where
    // no folder can be created.
    for (const fs::path& out : {file, file / "below"}) {
        SimulateOptions o = Options("unused");
        o.out = out.string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSimulate(o), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot write to " + out.string()), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(test::ReadText(file), "not a folder");
    // The single entry is plain-file itself, so a leftover partial file or folder would raise the
    // count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace bs
