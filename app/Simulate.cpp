/*
 * Plays a batch of rounds on several threads, writes one JSON line per round and a summary, and
 * prints a table of win rates; a second command joins shard folders into the output of one run.
 * RunSimulate takes its slice from ShardRange, workers claim rounds from an atomic counter and
 * store results under a mutex, and the calling thread writes them in seed order. A round's seed
 * and level follow from its index in the whole run, whatever shard or thread plays it, so RunMerge
 * can check each line by the same arithmetic. Both commands share OutputFiles, SummaryJson and
 * PrintSummaryTable.
 */
#include "app/Simulate.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Session.h"

namespace bs {

const char* const kSimulateUsage =
    "usage: bricksiege simulate --matches N [--jobs J] [--seed S] [--level 1|2|both]\n"
    "                           [--pilot autoplay|novice|idle] [--max-seconds T] [--out DIR] [--shard K/N]\n"
    "                           [--report] [--assets DIR]\n"
    "       bricksiege simulate merge --out DIR [--report] SHARD_DIR...";

namespace {

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

// Whole text as a number, nothing before or after it.
template <class T>
bool WholeNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, and a value too large for the type comes
    // back as an error. With "5x" it succeeds but stops at the x, so p has to be compared with the
    // end; out has been written by then, and callers must go by the result.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || p != end) return false;
    // from_chars also reads "inf" and "nan". A NaN would slip through a range test such as `<= 0
    // || > 1e6`, since both comparisons are false for it.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// Three decimals, halves away from zero: 12.34567 becomes 12.346.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// FNV-1a, 64 bits: a quick fingerprint of bytes, enough to tell two builds or two asset
// folders apart (nothing here is adversarial).
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    // The bytes are taken as unsigned, so values above 127 are not sign-extended into the upper
    // bits. Each step feeds on the one before, so the order of the calls is part of the result.
    void Add(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    }
    // Counting the terminating zero keeps "ab" then "c" apart from "a" then "bc".
    void Add(const std::string& text) { Add(text.data(), text.size() + 1); }  // with its end
    bool AddFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        // The last block is usually short: read then fails but gcount still tells how many bytes
        // arrived, and those have to be added before the loop ends.
        char buf[1 << 16];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) Add(buf, static_cast<size_t>(in.gcount()));
        // Reaching the end of the file sets the fail bit, which is expected here; bad() reports a
        // real read error.
        return !in.bad();
    }
    std::string Hex() const {
        // Sixteen hex digits and the terminator. Leading zeros are kept, so the text has a fixed
        // length.
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
        return out;
    }
};

std::string BuildFingerprint() {
    Fingerprint f;
    return f.AddFile("/proc/self/exe") ? f.Hex() : "unknown";
}

std::string AssetsFingerprint(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads keep an unreadable folder from throwing. An error while advancing
    // ends the walk, and the result is then "unknown" rather than the fingerprint of a partial
    // list.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return "unknown";
    // Directory order is unspecified, so without the sort the same folder could give different
    // fingerprints on two machines.
    std::sort(files.begin(), files.end());
    Fingerprint f;
    for (const fs::path& file : files) {
        // The path relative to the folder goes in before the contents: a renamed file changes the
        // fingerprint, while the same tree in another place does not.
        f.Add(file.lexically_relative(dir).generic_string());
        if (!f.AddFile(file)) return "unknown";
    }
    return f.Hex();
}

OJson TallyJson(const SoldierTally& t) {
    // The nested braces of name and value pairs become JSON objects. Index 0 of the tally is
    // melee, index 1 ranged.
    OJson j;
    j["melee"] = {{"spawned", t.spawned[0]}, {"lost", t.lost[0]}};
    j["ranged"] = {{"spawned", t.spawned[1]}, {"lost", t.lost[1]}};
    return j;
}

// Linear between the two nearest ranks, as spreadsheets and numpy do.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // A fractional rank. For 10, 20, 30, 40 and p = 0.9 it is 0.9 * 3 = 2.7, so the result lies
    // 0.7 of the way from 30 to 40, which is 37.
    const double pos = p * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    // At p = 1, or with a single value, lo is already the last index, and the clamp keeps hi
    // inside the vector.
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// Wilson's interval for a proportion at 95 %: sound at 0 and at n wins, unlike p ± 1.96 s.
void Wilson(int wins, int n, double& lo, double& hi) {
    // With no rounds nothing is known, so the interval is the whole range; this also avoids
    // dividing by zero below.
    if (n == 0) {
        lo = 0;
        hi = 1;
        return;
    }
    // For 0 wins in 10 rounds p is 0 and z2n about 0.384, so centre and half are both about 0.139
    // and the interval runs from 0 to about 0.278.
    const double z = 1.959964, p = static_cast<double>(wins) / n, z2n = z * z / n;
    const double centre = (p + z2n / 2) / (1 + z2n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
    // Rounding can push an end slightly past 0 or 1, where no proportion can be.
    lo = std::max(0.0, centre - half);
    hi = std::min(1.0, centre + half);
}

// Counts and derived figures for one group of rounds. rate, lo and hi are fractions from 0 to 1;
// median and p90 are in seconds.
struct Totals {
    int rounds = 0, wins = 0, losses = 0, stalemates = 0, errors = 0;
    double rate = 0, lo = 0, hi = 1, median = 0, p90 = 0;
};

Totals Count(const std::vector<RoundResult>& rounds, int level) {
    Totals t;
    std::vector<double> lengths;
    for (const RoundResult& r : rounds) {
        // Level 0 stands for both levels, as it does in the options.
        if (level != 0 && r.level != level) continue;
        ++t.rounds;
        switch (r.outcome) {
            case RoundOutcome::Win: ++t.wins; break;
            case RoundOutcome::Lose: ++t.losses; break;
            case RoundOutcome::Stalemate: ++t.stalemates; break;
            case RoundOutcome::Error: ++t.errors; break;
        }
        // As the round's line gives it, so the balance report's figures from those lines match.
        if (r.outcome != RoundOutcome::Error) lengths.push_back(Round3(r.matchSeconds));
    }
    // Stalemates and errors stay in the denominator: 5 wins in 10 rounds with 2 errors is a rate
    // of 0.5, not 5/8. The lengths, by contrast, leave out error rounds.
    t.rate = t.rounds ? static_cast<double>(t.wins) / t.rounds : 0;
    Wilson(t.wins, t.rounds, t.lo, t.hi);
    t.median = Percentile(lengths, 0.5);
    t.p90 = Percentile(lengths, 0.9);
    return t;
}

OJson TotalsJson(const Totals& t) {
    OJson j;
    j["rounds"] = t.rounds;
    j["blueWins"] = t.wins;
    j["blueLosses"] = t.losses;
    j["stalemates"] = t.stalemates;
    j["errors"] = t.errors;
    j["blueWinRate"] = Round3(t.rate);
    // Two plain numbers in braces become a JSON array, low end first.
    j["blueWinRate95"] = {Round3(t.lo), Round3(t.hi)};
    j["medianSeconds"] = Round3(t.median);
    j["p90Seconds"] = Round3(t.p90);
    return j;
}

std::vector<int> LevelsIn(const std::vector<RoundResult>& rounds) {
    std::vector<int> levels;
    for (const RoundResult& r : rounds)
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    // Sorted, because rounds need not begin with the lowest level: a shard that starts at an odd
    // index has level 2 first when both are played.
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::string FormatSeconds(double s) {
    char buf[32];
    // Minutes are what is left after whole hours: 3725 s gives 1h02m, and 125 s gives 2m05s below.
    // Under a minute the value is rounded up, so 0.4 s shows as 1s, not 0s.
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%dh%02dm", static_cast<int>(s / 3600), static_cast<int>(s / 60) % 60);
    else if (s >= 60) std::snprintf(buf, sizeof buf, "%dm%02ds", static_cast<int>(s / 60), static_cast<int>(s) % 60);
    else std::snprintf(buf, sizeof buf, "%ds", static_cast<int>(std::ceil(s)));
    return buf;
}

// The two output files, written beside their final names and moved into place only when the
// run is complete, so a failed run leaves nothing half-written.
class OutputFiles {
public:
    bool Open(const std::string& dir, std::string& error) {
        // Without a folder the object stays disabled: Line writes nothing and Finish succeeds, so
        // callers need no checks of their own.
        if (dir.empty()) return true;
        dir_ = dir;
        std::error_code ec;
        fs::create_directories(dir_, ec);
        if (ec) {
            error = "cannot write to " + dir + ": " + ec.message();
            return false;
        }
        // The temporary file lies in the target folder itself, so the later rename stays within
        // one directory and does not have to copy between file systems.
        matchesTmp_ = dir_ / ".matches.jsonl.partial";
        matches_.open(matchesTmp_, std::ios::trunc);
        if (!matches_) {
            error = "cannot write to " + dir + ": " + std::strerror(errno);
            Discard();
            return false;
        }
        return true;
    }
    bool enabled() const { return !dir_.empty(); }
    void Line(const std::string& line) {
        if (enabled()) matches_ << line << '\n';
    }
    bool Finish(const std::string& summary, std::string& error) {
        if (!enabled()) return true;
        // Buffered lines may not have reached the file yet. The flush brings out a late failure
        // such as a full disk, and a stream error sticks, so this one test covers each line
        // written before it.
        matches_.flush();
        const bool matchesOk = matches_.good();
        matches_.close();
        const fs::path summaryTmp = dir_ / ".summary.json.partial";
        {
            // The inner scope closes the summary's stream before the file is renamed.
            std::ofstream s(summaryTmp, std::ios::trunc);
            s << summary;
            s.flush();
            if (!matchesOk || !s.good()) {
                error = "cannot write to " + dir_.string() + ": " + std::strerror(errno);
                std::error_code ec;
                fs::remove(summaryTmp, ec);
                Discard();
                return false;
            }
        }
        std::error_code ec;
        // The matches move first and the summary last, since ReadShard takes a missing
        // summary.json as the sign of an unfinished shard.
        fs::rename(matchesTmp_, dir_ / "matches.jsonl", ec);
        if (!ec) fs::rename(summaryTmp, dir_ / "summary.json", ec);
        if (ec) {
            error = "cannot write to " + dir_.string() + ": " + ec.message();
            // The message has been built by now, so ec can be reused here and its result ignored.
            fs::remove(summaryTmp, ec);
            Discard();
            return false;
        }
        return true;
    }
    // Removal is best effort: the caller already has an error to report, and a failed remove must
    // not replace it. It can be called before the stream was opened.
    void Discard() {
        if (matches_.is_open()) matches_.close();
        std::error_code ec;
        if (!matchesTmp_.empty()) fs::remove(matchesTmp_, ec);
    }

private:
    fs::path dir_;
    fs::path matchesTmp_;
    std::ofstream matches_;
};

// "12/200 rounds  8.1 rounds/s  23s left" on one line of a terminal.
class Progress {
public:
    // Progress appears only when stderr is a terminal, so a redirected log does not fill up with
    // carriage returns.
    Progress(int total) : total_(total), shown_(isatty(STDERR_FILENO) != 0), began_(Clock::now()) {}
    void Update(int done, bool force = false) {
        if (!shown_) return;
        const auto now = Clock::now();
        // Limits redrawing to about five times a second, however often the caller's loop wakes up.
        if (!force && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - began_).count();
        const double rate = elapsed > 0 ? done / elapsed : 0;
        // The average rate since the start is projected forward: 50 of 200 rounds in 10 s is 5 a
        // second, so the 150 left take 30s. Before the first round is done the rate is 0 and "?"
        // is shown instead of dividing by it.
        const std::string left = rate > 0 ? FormatSeconds((total_ - done) / rate) : "?";
        // The carriage return rewrites the same line, and the spaces at the end cover leftovers of
        // a slightly longer one.
        std::fprintf(stderr, "\r%d/%d rounds  %.1f rounds/s  %s left   ", done, total_, rate, left.c_str());
        std::fflush(stderr);
    }
    void Done() {
        // Overwrites 60 columns with blanks and returns to the start, so the table or an error
        // message begins on an empty line.
        if (shown_) std::fprintf(stderr, "\r%*s\r", 60, "");
    }

private:
    using Clock = std::chrono::steady_clock;
    int total_;
    bool shown_;
    Clock::time_point began_, last_{};
};

// Runs a program with no shell between (a folder name may hold anything) and gives its exit
// code, -1 when it could not start or did not exit; `quiet` sends its output nowhere.
int Spawn(std::vector<std::string> args, bool quiet) {
    // These pointers lead into args, which is taken by value: the strings are then writable, as
    // argv wants, and live until the child has been started.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    // The "p" form searches the PATH for a name without a slash, which is how plain "python3" is
    // found.
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit code and counts as -1, so callers comparing with 0 see
    // a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A Python that has matplotlib: Debian's (the system one, which its python3-matplotlib belongs
// to) before whatever python3 comes first on the PATH; empty when none has it.
std::string PythonWithMatplotlib() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (python[0] == '/' && !fs::exists(python)) continue;
        // Importing the module is the test itself: a missing interpreter and a missing matplotlib
        // both give a nonzero result, and the next candidate gets its turn.
        if (Spawn({python, "-c", "import matplotlib"}, true) == 0) return python;
    }
    return {};
}

// tools/balance_report.py DIR with a Python that can draw its plots; one line when it fails.
bool RunReport(const std::string& dir) {
    const std::string python = PythonWithMatplotlib();
    if (python.empty()) {
        std::fprintf(stderr,
                     "bricksiege simulate: the balance report needs Python 3 with matplotlib; install Debian's "
                     "python3-matplotlib (apt-get install python3-matplotlib)\n");
        return false;
    }
    const std::string tool = (fs::path(BS_SOURCE_DIR) / "tools" / "balance_report.py").string();
    // Not quiet, so the script's own output and errors reach the user before the closing line
    // here.
    if (Spawn({python, tool, dir}, false) == 0) return true;
    std::fprintf(stderr, "bricksiege simulate: the balance report failed\n");
    return false;
}

}  // namespace

std::optional<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& args, std::string& error) {
    SimulateOptions o;
    bool haveMatches = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Fetches the flag's value and moves i past it. Another option in its place counts as a
        // missing value, so `--out --report` is an error and not a folder called "--report".
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                error = "simulate: " + flag + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Sets the message and yields nullopt, so that a branch can refuse a value in a single
        // return.
        auto bad = [&](const std::string& v, const char* what) {
            error = "simulate: " + flag + ": \"" + v + "\" is not " + what;
            return std::nullopt;
        };
        if (flag == "--report") {
            o.report = true;
            continue;
        }
        // Names are checked before a value is fetched, so a mistyped last option is called unknown
        // rather than short of a value.
        if (flag != "--matches" && flag != "--jobs" && flag != "--seed" && flag != "--level" && flag != "--pilot" &&
            flag != "--max-seconds" && flag != "--out" && flag != "--shard" && flag != "--assets") {
            error = "simulate: unknown option " + flag;
            return std::nullopt;
        }
        const std::string* v = value();
        if (!v) return std::nullopt;
        if (flag == "--matches") {
            if (!WholeNumber(*v, o.matches) || o.matches < 1) return bad(*v, "a number of rounds (1 or more)");
            haveMatches = true;
        } else if (flag == "--jobs") {
            // When --jobs is not given, the stored value can be 0, which RunSimulate reads as one
            // thread per hardware thread; 0 itself cannot be asked for here.
            if (!WholeNumber(*v, o.jobs) || o.jobs < 1 || o.jobs > 1024) return bad(*v, "a number of threads (1 to 1024)");
        } else if (flag == "--seed") {
            if (!WholeNumber(*v, o.seed)) return bad(*v, "a seed (0 to 4294967295)");
        } else if (flag == "--level") {
            if (*v == "1") o.level = 1;
            else if (*v == "2") o.level = 2;
            else if (*v == "both") o.level = 0;
            else return bad(*v, "1, 2 or both");
        } else if (flag == "--pilot") {
            const std::optional<PilotMode> pilot = PilotModeFromName(*v);
            if (!pilot) return bad(*v, "autoplay, novice or idle");
            o.pilot = *pilot;
        } else if (flag == "--max-seconds") {
            if (!WholeNumber(*v, o.maxSeconds) || o.maxSeconds <= 0 || o.maxSeconds > 1e6)
                return bad(*v, "a number of seconds above 0");
        } else if (flag == "--out") {
            // An empty folder name would quietly write nothing.
            if (v->empty()) {
                error = "simulate: --out needs a folder, not an empty name";
                return std::nullopt;
            }
            o.out = *v;
        } else if (flag == "--assets") {
            o.assetsDir = *v;
        } else if (flag == "--shard") {
            // Both parts must be whole numbers. "1/2/3" is refused because the text after the
            // first slash, "2/3", is not one.
            const auto slash = v->find('/');
            if (slash == std::string::npos || !WholeNumber(v->substr(0, slash), o.shardIndex) ||
                !WholeNumber(v->substr(slash + 1), o.shardCount) || o.shardCount < 1 || o.shardIndex < 1 ||
                o.shardIndex > o.shardCount)
                return bad(*v, "a slice K/N with 1 <= K <= N");
        }
    }
    if (!haveMatches) {
        error = "simulate: --matches N is needed";
        return std::nullopt;
    }
    if (o.report && o.out.empty()) {
        error = "simulate: --report needs --out DIR";
        return std::nullopt;
    }
    // The last seed is seed + matches - 1, worked out in 64 bits so the test cannot wrap. From
    // 4294967290, 6 rounds end exactly at 4294967295 and are accepted; 7 are refused.
    if (o.seed + static_cast<uint64_t>(o.matches) - 1 > UINT32_MAX) {
        error = "simulate: seeds from --seed " + std::to_string(o.seed) + " for " + std::to_string(o.matches) +
                " rounds pass 4294967295";
        return std::nullopt;
    }
    return o;
}

void ShardRange(const SimulateOptions& o, int& first, int& last) {
    // The slice is half-open, from first up to but not including last. Each shard ends where the
    // next begins, so nothing is skipped or played twice: 10 rounds in 3 shards give 0-3, 3-6 and
    // 6-10. The 64-bit product keeps a large matches times shardIndex from overflowing. With more
    // shards than rounds some slices are empty.
    const int64_t m = o.matches;
    first = static_cast<int>(m * (o.shardIndex - 1) / o.shardCount);
    last = static_cast<int>(m * o.shardIndex / o.shardCount);
}

// With both levels, even indexes play level 1 and odd ones level 2. The index counts from the
// start of the whole run, not of the shard, so sharding does not change a seed's level.
int LevelOfRound(const SimulateOptions& o, int index) { return o.level != 0 ? o.level : 1 + index % 2; }

// Reads the whole binary and each asset file, so RunSimulate takes the stamp once and shares it
// among the rounds.
RunStamp StampRun(const std::filesystem::path& assetsDir) { return {BuildFingerprint(), AssetsFingerprint(assetsDir)}; }

std::string RoundJson(const RoundResult& r, const RunStamp& stamp) {
    // An ordered object keeps its fields in the order they are assigned here; a sorted one would
    // put wallMs elsewhere than at the end.
    OJson j;
    j["seed"] = r.seed;
    j["level"] = r.level;
    j["pilot"] = PilotModeName(r.pilot);
    j["outcome"] = RoundOutcomeName(r.outcome);
    j["matchSeconds"] = Round3(r.matchSeconds);
    j["frames"] = r.frames;
    j["soldiers"] = {{"blue", TallyJson(r.blue)}, {"green", TallyJson(r.green)}};
    j["cores"] = {{"blue", Round3(r.blueCore)}, {"green", Round3(r.greenCore)}};
    j["healthTower"] = r.healthTower;
    j["cause"] = r.cause;
    // A negative time means the core was not hit and is written as null, which cannot be mistaken
    // for a hit at 0 s.
    auto hit = [](double t) { return t < 0 ? OJson() : OJson(Round3(t)); };
    j["firstCoreHit"] = {{"blue", hit(r.blueFirstHit)}, {"green", hit(r.greenFirstHit)}};
    // The four series start as arrays, but t starts as null and turns into an array at its first
    // push_back. Without samples it would stay null, hence the check when the timeline is put
    // together.
    OJson t, blueCore = OJson::array(), greenCore = OJson::array(), blueLive = OJson::array(), greenLive = OJson::array();
    for (const RoundSample& s : r.samples) {
        t.push_back(s.t);
        blueCore.push_back(Round3(s.blueCore));
        greenCore.push_back(Round3(s.greenCore));
        blueLive.push_back(s.blueSoldiers);
        greenLive.push_back(s.greenSoldiers);
    }
    j["timeline"] = {{"t", t.is_null() ? OJson::array() : t},
                     {"blueCore", blueCore},
                     {"greenCore", greenCore},
                     {"blueSoldiers", blueLive},
                     {"greenSoldiers", greenLive}};
    if (!r.error.empty()) j["error"] = r.error;
    j["build"] = stamp.build;
    j["assets"] = stamp.assets;
    // Last, so that comparing two runs is cutting this field off.
    j["wallMs"] = std::round(r.wallMilliseconds * 10.0) / 10.0;
    // Dumped without indentation, so the round takes one line; the line break is added by
    // OutputFiles::Line.
    return j.dump();
}

std::string SummaryJson(const SimulateOptions& o, const RunStamp& stamp, const std::vector<RoundResult>& rounds) {
    // The totals over both levels come first at the top level, followed by what identifies the
    // run. Mismatch and OptionsOf read these keys back by name, so a renamed key has to change
    // there too.
    OJson j = TotalsJson(Count(rounds, 0));
    j["seed"] = o.seed;
    j["matches"] = o.matches;
    j["shard"] = std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount);
    j["level"] = o.level == 0 ? "both" : std::to_string(o.level);
    j["pilot"] = PilotModeName(o.pilot);
    j["maxSeconds"] = o.maxSeconds;
    j["build"] = stamp.build;
    j["assets"] = stamp.assets;
    OJson levels = OJson::object();
    // Levels without a round get no entry, so a run on level 2 alone has just the key "2".
    for (int level : LevelsIn(rounds)) levels[std::to_string(level)] = TotalsJson(Count(rounds, level));
    j["levels"] = levels;
    return j.dump(2) + "\n";
}

void PrintSummaryTable(std::ostream& out, const std::vector<RoundResult>& rounds) {
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %7s %6s %6s %10s %21s %9s %9s\n", "level", "rounds", "wins", "losses",
                  "stalemates", "blue win rate (95 %)", "median s", "p90 s");
    out << line;
    // The row shares the line buffer with the heading; each use is streamed out before the next
    // one overwrites it.
    auto row = [&](const char* name, const Totals& t) {
        char rate[40];
        std::snprintf(rate, sizeof rate, "%.1f%% (%.1f-%.1f)", 100 * t.rate, 100 * t.lo, 100 * t.hi);
        std::snprintf(line, sizeof line, "%-6s %7d %6d %6d %10d %21s %9.1f %9.1f\n", name, t.rounds, t.wins, t.losses,
                      t.stalemates, rate, t.median, t.p90);
        out << line;
    };
    const std::vector<int> levels = LevelsIn(rounds);
    for (int level : levels) row(std::to_string(level).c_str(), Count(rounds, level));
    // With a single level this row would repeat the one above. With no rounds it is still printed,
    // so an empty shard shows zeros rather than a bare heading.
    if (levels.size() != 1) row("all", Count(rounds, 0));
    const Totals all = Count(rounds, 0);
    if (all.errors) out << all.errors << " rounds could not be played\n";
}

int RunSimulate(const SimulateOptions& o) {
    int first = 0, last = 0;
    ShardRange(o, first, last);
    const int count = last - first;
    OutputFiles files;
    std::string error;
    // Opened before any round is played, so a folder that cannot be written ends the run at once
    // instead of after all the work.
    if (!files.Open(o.out, error)) {
        std::fprintf(stderr, "bricksiege simulate: %s\n", error.c_str());
        return 1;
    }
    CommandLine where;
    where.assetsDir = o.assetsDir;
    const fs::path assets = FindAssets(where);
    const RunStamp stamp = StampRun(assets);
    int jobs = o.jobs ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // More threads than rounds would have nothing to do. An empty slice still starts one thread,
    // which finds no round and ends.
    jobs = std::max(1, std::min(jobs, count));

    // Both vectors get their full size up front. Workers fill slots by number in whatever order
    // they finish, and nothing moves while they do.
    std::vector<RoundResult> results(static_cast<size_t>(count));
    std::vector<char> finished(static_cast<size_t>(count), 0);
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;

    auto worker = [&]() {
        // One thread's worlds keep their settings here, one after another, away from the
        // player's saves and from the other threads; nothing of them goes to disk.
        auto settings = std::make_shared<SettingsMemory>();
        // fetch_add gives each number to one thread, so no round is played twice. The counter runs
        // past count by one step per thread, which is how each of them learns to stop.
        for (int i; (i = next.fetch_add(1)) < count;) {
            // From a slot in this shard to a round of the whole run: with seed 7, 10 rounds and
            // shard 2/3, first is 3, so slot 0 is round 3 with seed 10 and, on both levels, level
            // 2.
            const int index = first + i;
            RoundSetup setup;
            setup.config.seed = o.seed + static_cast<uint32_t>(index);
            setup.config.settingsMemory = settings;
            setup.config.assetsDir = assets;
            setup.level = LevelOfRound(o, index);
            setup.pilot = o.pilot;
            setup.maxSeconds = o.maxSeconds;
            RoundResult r = PlayRound(setup);
            // Taken after the round is played: the games run in parallel and only the handing over
            // is serialised.
            std::lock_guard lock(mutex);
            results[static_cast<size_t>(i)] = std::move(r);
            finished[static_cast<size_t>(i)] = 1;
            ++done;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(jobs));
    for (int t = 0; t < jobs; ++t) threads.emplace_back(worker);

    // Lines go out in seed order as soon as every earlier round is in, whatever thread played it.
    Progress progress(count);
    int written = 0;
    {
        std::unique_lock lock(mutex);
        while (written < count) {
            // The wait has no condition, and the loop below looks at the flags itself. The timeout
            // covers a notification sent before the wait began and keeps the rate and time left
            // moving during long rounds.
            changed.wait_for(lock, std::chrono::milliseconds(200));
            // Stops at the first gap: if rounds 0, 1 and 3 are in, two lines go out and 3 waits
            // for 2. The mutex is held here, so the results are not being changed while they are
            // read.
            while (written < count && finished[static_cast<size_t>(written)])
                files.Line(RoundJson(results[static_cast<size_t>(written++)], stamp));
            progress.Update(done);
        }
    }
    // The last result can arrive while its thread is still leaving its loop. The threads use this
    // function's locals by reference, so they have to be joined before it returns.
    for (std::thread& t : threads) t.join();
    progress.Done();
    // The summary needs the whole set of results, so it is built after the join. Error rounds do
    // not prevent it: they are counted in the files and change the exit code further down.
    if (!files.Finish(SummaryJson(o, stamp, results), error)) {
        std::fprintf(stderr, "bricksiege simulate: %s\n", error.c_str());
        return 1;
    }
    PrintSummaryTable(std::cout, results);
    if (!o.out.empty()) std::cout << "wrote " << (fs::path(o.out) / "matches.jsonl").string() << " and summary.json\n";
    // The table is the run's answer: one that did not reach standard output is a failed run.
    std::cout.flush();
    if (!std::cout.good()) {
        std::fprintf(stderr, "bricksiege simulate: cannot write the table to standard output: %s\n",
                     errno ? std::strerror(errno) : "write failed");
        return 1;
    }
    bool anyError = false;
    for (const RoundResult& r : results) {
        if (r.outcome != RoundOutcome::Error) continue;
        // One message stands for the rest, as a common cause would otherwise repeat for each seed;
        // the table gives their number.
        if (!anyError) std::fprintf(stderr, "bricksiege simulate: seed %u: %s\n", r.seed, r.error.c_str());
        anyError = true;
    }
    // Comes after Finish, because the script reads the finished files from the folder. It runs
    // even when some rounds had errors.
    if (o.report && !RunReport(o.out)) return 1;
    return anyError ? 1 : 0;
}

namespace {

// One shard's folder as the merge reads it. (clang-tidy takes the JSON member's move for one
// that may throw; it does not.)
struct Shard {  // NOLINT(bugprone-exception-escape)
    std::string dir;
    OJson summary;
    // The lines as the shard wrote them, and the fields the merge looks at.
    std::vector<std::string> lines;
    std::vector<RoundResult> rounds;
    // Parallel to lines and rounds: entry i of each belongs to the same round.
    std::vector<std::string> builds, assets;
};

bool OutcomeNamed(const std::string& name, RoundOutcome& out) {
    // Compares with the names RoundOutcomeName gives, so reading and writing share one spelling.
    for (RoundOutcome o : {RoundOutcome::Win, RoundOutcome::Lose, RoundOutcome::Stalemate, RoundOutcome::Error})
        if (name == RoundOutcomeName(o)) {
            out = o;
            return true;
        }
    return false;
}

bool ReadShard(const std::string& dir, Shard& shard, std::string& error) {
    shard.dir = dir;
    const fs::path summary = fs::path(dir) / "summary.json", matches = fs::path(dir) / "matches.jsonl";
    std::ifstream s(summary);
    if (!s) {
        error = dir + ": no summary.json (the shard did not finish, or this is not a shard's folder)";
        return false;
    }
    // Called without exceptions: bad text gives a discarded value, which the next line turns into
    // a message with the file's name.
    shard.summary = OJson::parse(s, nullptr, false);
    if (shard.summary.is_discarded() || !shard.summary.is_object()) {
        error = summary.string() + ": not a summary the simulator wrote";
        return false;
    }
    std::ifstream m(matches);
    if (!m) {
        error = dir + ": no matches.jsonl";
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(m, line);) {
        // Blank lines are counted before they are skipped, so the number in a message is the one
        // an editor shows.
        ++number;
        if (line.empty()) continue;
        const OJson j = OJson::parse(line, nullptr, false);
        RoundResult r;
        try {
            // A missing field, a wrong type and an unknown outcome all end in the catch below, so
            // one message covers them.
            if (j.is_discarded()) throw std::runtime_error("not JSON");
            r.seed = j.at("seed").get<uint32_t>();
            r.level = j.at("level").get<int>();
            // Already rounded to three decimals when written, and Count rounds lengths the same
            // way, so the merged median and p90 come out as in an undivided run.
            r.matchSeconds = j.at("matchSeconds").get<double>();
            if (!OutcomeNamed(j.at("outcome").get<std::string>(), r.outcome)) throw std::runtime_error("outcome");
            shard.builds.push_back(j.at("build").get<std::string>());
            shard.assets.push_back(j.at("assets").get<std::string>());
        } catch (const std::exception&) {
            error = matches.string() + ":" + std::to_string(number) + ": not a round the simulator wrote";
            return false;
        }
        // The text is kept as it was read, so fields the merge does not look at, such as the
        // timeline, reach the merged file unchanged.
        shard.lines.push_back(line);
        shard.rounds.push_back(r);
    }
    return true;
}

// The options every shard of one run shares, from its summary.
std::optional<SimulateOptions> OptionsOf(const OJson& summary, int& shardIndex, std::string& error) {
    // The slice number goes out through shardIndex and not into the options, because it is the one
    // value that differs between shards of a run.
    SimulateOptions o;
    try {
        o.seed = summary.at("seed").get<uint32_t>();
        o.matches = summary.at("matches").get<int>();
        o.maxSeconds = summary.at("maxSeconds").get<double>();
        const std::string level = summary.at("level").get<std::string>(), pilot = summary.at("pilot").get<std::string>();
        // stoi throws on text that is not a number, which the catch below reports like a missing
        // field.
        o.level = level == "both" ? 0 : std::stoi(level);
        const std::optional<PilotMode> mode = PilotModeFromName(pilot);
        if (!mode) throw std::runtime_error("pilot");
        o.pilot = *mode;
        const std::string shard = summary.at("shard").get<std::string>();
        if (std::sscanf(shard.c_str(), "%d/%d", &shardIndex, &o.shardCount) != 2) throw std::runtime_error("shard");
    } catch (const std::exception&) {
        error = "not a summary the simulator wrote";
        return std::nullopt;
    }
    return o;
}

// What differs between two shards' runs, or "" when they are shards of the same run.
std::string Mismatch(const OJson& a, const OJson& b) {
    // A key absent from one summary compares as null, so it counts as a difference unless the
    // other lacks it too.
    for (const char* key : {"build", "assets", "seed", "matches", "level", "pilot", "maxSeconds"})
        if (a.value(key, OJson()) != b.value(key, OJson())) return key;
    const std::string sa = a.value("shard", ""), sb = b.value("shard", "");
    // Compares what follows the slash: "1/4" and "3/4" both give "4" and belong together, "1/4"
    // and "1/5" do not.
    if (sa.substr(sa.find('/') + 1) != sb.substr(sb.find('/') + 1)) return "number of shards";
    return "";
}

}  // namespace

const char* const kMergeUsage = "usage: bricksiege simulate merge --out DIR [--report] SHARD_DIR...";

int RunMerge(const std::vector<std::string>& args) {
    std::string out;
    bool report = false;
    std::vector<std::string> dirs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                // Mistakes in the arguments return 2; failures while reading, checking or writing
                // return 1.
                std::fprintf(stderr, "bricksiege simulate merge: --out needs a folder (%s)\n", kMergeUsage);
                return 2;
            }
            out = args[++i];
        } else if (args[i] == "--report") {
            report = true;
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "bricksiege simulate merge: unknown option %s (%s)\n", args[i].c_str(), kMergeUsage);
            return 2;
        } else {
            dirs.push_back(args[i]);
        }
    }
    if (out.empty() || dirs.empty()) {
        std::fprintf(stderr, "bricksiege simulate merge: %s\n", kMergeUsage);
        return 2;
    }
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "bricksiege simulate merge: %s\n", why.c_str());
        return 1;
    };

    std::vector<Shard> shards(dirs.size());
    std::string error;
    // Each folder is read in full before any comparison, so an unreadable one is reported first.
    // The shards vector does not change after this, and the pointers taken further down rely on
    // that.
    for (size_t k = 0; k < dirs.size(); ++k)
        if (!ReadShard(dirs[k], shards[k], error)) return fail(error);
    int firstIndex = 0;
    // The first shard's summary gives the options the others are held against.
    std::optional<SimulateOptions> run = OptionsOf(shards[0].summary, firstIndex, error);
    if (!run) return fail(shards[0].dir + "/summary.json: " + error);
    // Every shard of the same run, each slice once.
    std::vector<std::string> slices(static_cast<size_t>(std::max(1, run->shardCount)));
    for (const Shard& shard : shards) {
        if (const std::string what = Mismatch(shards[0].summary, shard.summary); !what.empty())
            return fail(shard.dir + " is not a shard of the same run as " + shards[0].dir + " (its " + what +
                        " differs)");
        int index = 0;
        if (!OptionsOf(shard.summary, index, error)) return fail(shard.dir + "/summary.json: " + error);
        // Checked before index - 1 is used as a position. It also refuses a shard count below 1,
        // since no index can then fit.
        if (index < 1 || index > run->shardCount) return fail(shard.dir + ": shard " + std::to_string(index) + " of " +
                                                              std::to_string(run->shardCount) + " is out of range");
        // Holds the folder that claimed this slice and is empty until one does, so a second claim
        // can name both folders.
        std::string& seen = slices[static_cast<size_t>(index - 1)];
        if (!seen.empty())
            return fail(shard.dir + " and " + seen + " are both shard " + std::to_string(index) + "/" +
                        std::to_string(run->shardCount));
        seen = shard.dir;
        // Mismatch compared summaries with each other; this ties each line to its own summary.
        // Together they let one stamp stand for the merged run.
        for (size_t i = 0; i < shard.rounds.size(); ++i)
            if (shard.builds[i] != shard.summary.value("build", "") || shard.assets[i] != shard.summary.value("assets", ""))
                return fail(shard.dir + ": seed " + std::to_string(shard.rounds[i].seed) +
                            " was played by another build or on other data files than its summary says");
    }
    for (size_t k = 0; k < slices.size(); ++k)
        if (slices[k].empty())
            return fail("shard " + std::to_string(k + 1) + "/" + std::to_string(run->shardCount) + " is missing");

    // Every seed of the run once, at the level the run gave it.
    const size_t total = static_cast<size_t>(run->matches);
    // Slots by position in the run. The order of the folders on the command line therefore has no
    // effect on the order of the merged lines.
    std::vector<const std::string*> lines(total, nullptr);
    std::vector<RoundResult> rounds(total);
    std::vector<const char*> from(total, nullptr);
    for (const Shard& shard : shards) {
        for (size_t i = 0; i < shard.rounds.size(); ++i) {
            const RoundResult& r = shard.rounds[i];
            // Signed 64-bit arithmetic, so a seed below the first gives a negative number instead
            // of wrapping. For a run from seed 100 with 10 rounds, 97 gives -3 and 110 gives 10,
            // and both are refused.
            const int64_t index = static_cast<int64_t>(r.seed) - run->seed;
            if (index < 0 || index >= run->matches)
                return fail(shard.dir + ": seed " + std::to_string(r.seed) + " is not a seed of the run");
            if (r.level != LevelOfRound(*run, static_cast<int>(index)))
                return fail(shard.dir + ": seed " + std::to_string(r.seed) + " was played on another level");
            // A filled slot means the seed was seen before, in this folder or another; from
            // remembers which one for the message.
            if (lines[static_cast<size_t>(index)])
                return fail("seed " + std::to_string(r.seed) + " is in " + from[static_cast<size_t>(index)] + " and in " +
                            shard.dir);
            lines[static_cast<size_t>(index)] = &shard.lines[i];
            rounds[static_cast<size_t>(index)] = r;
            from[static_cast<size_t>(index)] = shard.dir.c_str();
        }
    }
    // With duplicates and foreign seeds already refused, an empty slot is the one thing left that
    // can be wrong with the set.
    for (size_t index = 0; index < total; ++index)
        if (!lines[index])
            return fail("seed " + std::to_string(run->seed + index) + " is missing (a shard is incomplete)");

    // Opened after the checks, so a refused merge neither creates the folder nor touches results
    // already in it.
    OutputFiles files;
    if (!files.Open(out, error)) return fail(error);
    for (const std::string* line : lines) files.Line(*line);
    // The merged summary describes the whole run, so its shard reads "1/1".
    run->shardIndex = run->shardCount = 1;
    const RunStamp stamp{shards[0].summary.value("build", ""), shards[0].summary.value("assets", "")};
    // The totals are counted again from the rounds, not added up from the shards' summaries:
    // medians and intervals cannot be combined that way.
    if (!files.Finish(SummaryJson(*run, stamp, rounds), error)) return fail(error);
    PrintSummaryTable(std::cout, rounds);
    std::cout << "merged " << shards.size() << " shards into " << (fs::path(out) / "matches.jsonl").string()
              << " and summary.json\n";
    if (report && !RunReport(out)) return 1;
    return 0;
}

}  // namespace bs
