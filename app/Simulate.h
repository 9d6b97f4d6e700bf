#pragma once
// bricksiege simulate: many seeded rounds, each in its own headless world, on several threads;
// one record per round in DIR/matches.jsonl and the totals in DIR/summary.json.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Round.h"

namespace bs {

struct SimulateOptions {
    int matches = 0;
    /// Threads; 0: one per core.
    int jobs = 0;
    uint32_t seed = 1;
    /// 1, 2, or 0 for both (rounds alternate, level 1 first).
    int level = 1;
    PilotMode pilot = PilotMode::Autoplay;
    double maxSeconds = 900;
    std::string out;
    /// Plays only slice `shardIndex` (1-based) of `shardCount` of the seeds.
    int shardIndex = 1, shardCount = 1;
    /// Runs tools/balance_report.py on DIR at the end.
    bool report = false;
    std::string assetsDir;
};

extern const char* const kSimulateUsage;

/// Parses the words after "simulate". On error returns nothing and sets `error` to one line.
std::optional<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& args, std::string& error);

/// The rounds this shard plays: [first, last) of the indices 0..matches-1.
void ShardRange(const SimulateOptions& options, int& first, int& last);

/// The level of round `index` (seed S + index).
int LevelOfRound(const SimulateOptions& options, int index);

/// What a run was played with, written into every line and the summary so that shards of one
/// run can be told from shards of another: fingerprints of the game's binary and of every file
/// of its data folder.
struct RunStamp {
    std::string build, assets;
};

/// The stamp of this binary playing the data files in `assetsDir`.
RunStamp StampRun(const std::filesystem::path& assetsDir);

/// One matches.jsonl line (no newline); the wall time is its last field.
std::string RoundJson(const RoundResult& r, const RunStamp& stamp);

/// The totals of these rounds as summary.json's text.
std::string SummaryJson(const SimulateOptions& options, const RunStamp& stamp, const std::vector<RoundResult>& rounds);

/// Prints the totals as a small table.
void PrintSummaryTable(std::ostream& out, const std::vector<RoundResult>& rounds);

extern const char* const kMergeUsage;

/// `bricksiege simulate merge --out DIR [--report] SHARD_DIR...`: checks that the shards are one
/// run (the same build, data files and options, each slice once, every seed once) and writes
/// DIR/matches.jsonl (the shards' lines in seed order) and the summary.json that one run of the
/// whole would have written. 0 done; 1 with one line when the shards do not fit together or DIR
/// cannot be written; 2 on bad arguments.
int RunMerge(const std::vector<std::string>& args);

/// Plays the rounds and writes the files: 0 done, 1 when DIR cannot be written (one line on
/// stderr, nothing left behind) or a round could not be played.
int RunSimulate(const SimulateOptions& options);

}  // namespace bs
