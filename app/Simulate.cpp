#include "app/Simulate.h"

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
    "                           [--pilot autoplay|idle] [--max-seconds T] [--out DIR] [--shard K/N]\n"
    "                           [--report] [--assets DIR]";

namespace {

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

// Whole text as a number, nothing before or after it.
template <class T>
bool WholeNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || p != end) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

const char* PilotName(PilotMode p) { return p == PilotMode::Idle ? "idle" : "autoplay"; }

OJson TallyJson(const SoldierTally& t) {
    OJson j;
    j["melee"] = {{"spawned", t.spawned[0]}, {"lost", t.lost[0]}};
    j["ranged"] = {{"spawned", t.spawned[1]}, {"lost", t.lost[1]}};
    return j;
}

// Linear between the two nearest ranks, as spreadsheets and numpy do.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// Wilson's interval for a proportion at 95 %: sound at 0 and at n wins, unlike p ± 1.96 s.
void Wilson(int wins, int n, double& lo, double& hi) {
    if (n == 0) {
        lo = 0;
        hi = 1;
        return;
    }
    const double z = 1.959964, p = static_cast<double>(wins) / n, z2n = z * z / n;
    const double centre = (p + z2n / 2) / (1 + z2n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
    lo = std::max(0.0, centre - half);
    hi = std::min(1.0, centre + half);
}

struct Totals {
    int rounds = 0, wins = 0, losses = 0, stalemates = 0, errors = 0;
    double rate = 0, lo = 0, hi = 1, median = 0, p90 = 0;
};

Totals Count(const std::vector<RoundResult>& rounds, int level) {
    Totals t;
    std::vector<double> lengths;
    for (const RoundResult& r : rounds) {
        if (level != 0 && r.level != level) continue;
        ++t.rounds;
        switch (r.outcome) {
            case RoundOutcome::Win: ++t.wins; break;
            case RoundOutcome::Lose: ++t.losses; break;
            case RoundOutcome::Stalemate: ++t.stalemates; break;
            case RoundOutcome::Error: ++t.errors; break;
        }
        if (r.outcome != RoundOutcome::Error) lengths.push_back(r.matchSeconds);
    }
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
    j["blueWinRate95"] = {Round3(t.lo), Round3(t.hi)};
    j["medianSeconds"] = Round3(t.median);
    j["p90Seconds"] = Round3(t.p90);
    return j;
}

std::vector<int> LevelsIn(const std::vector<RoundResult>& rounds) {
    std::vector<int> levels;
    for (const RoundResult& r : rounds)
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::string FormatSeconds(double s) {
    char buf[32];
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
        if (dir.empty()) return true;
        dir_ = dir;
        std::error_code ec;
        fs::create_directories(dir_, ec);
        if (ec) {
            error = "cannot write to " + dir + ": " + ec.message();
            return false;
        }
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
        matches_.flush();
        const bool matchesOk = matches_.good();
        matches_.close();
        const fs::path summaryTmp = dir_ / ".summary.json.partial";
        {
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
        fs::rename(matchesTmp_, dir_ / "matches.jsonl", ec);
        if (!ec) fs::rename(summaryTmp, dir_ / "summary.json", ec);
        if (ec) {
            error = "cannot write to " + dir_.string() + ": " + ec.message();
            fs::remove(summaryTmp, ec);
            Discard();
            return false;
        }
        return true;
    }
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
    Progress(int total) : total_(total), shown_(isatty(STDERR_FILENO) != 0), began_(Clock::now()) {}
    void Update(int done, bool force = false) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (!force && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - began_).count();
        const double rate = elapsed > 0 ? done / elapsed : 0;
        const std::string left = rate > 0 ? FormatSeconds((total_ - done) / rate) : "?";
        std::fprintf(stderr, "\r%d/%d rounds  %.1f rounds/s  %s left   ", done, total_, rate, left.c_str());
        std::fflush(stderr);
    }
    void Done() {
        if (shown_) std::fprintf(stderr, "\r%*s\r", 60, "");
    }

private:
    using Clock = std::chrono::steady_clock;
    int total_;
    bool shown_;
    Clock::time_point began_, last_{};
};

// The Python that Debian's matplotlib belongs to: the system one, not whatever python3 comes
// first on the PATH.
std::string SystemPython() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// python3 tools/balance_report.py DIR, with no shell between (a folder name may hold anything).
bool RunReport(const std::string& dir) {
    const std::string tool = (fs::path(BS_SOURCE_DIR) / "tools" / "balance_report.py").string();
    std::string python = SystemPython();
    char* argv[] = {python.data(), const_cast<char*>(tool.c_str()), const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& args, std::string& error) {
    SimulateOptions o;
    bool haveMatches = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                error = "simulate: " + flag + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        auto bad = [&](const std::string& v, const char* what) {
            error = "simulate: " + flag + ": \"" + v + "\" is not " + what;
            return std::nullopt;
        };
        if (flag == "--report") {
            o.report = true;
            continue;
        }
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
            if (!WholeNumber(*v, o.jobs) || o.jobs < 1 || o.jobs > 1024) return bad(*v, "a number of threads (1 to 1024)");
        } else if (flag == "--seed") {
            if (!WholeNumber(*v, o.seed)) return bad(*v, "a seed (0 to 4294967295)");
        } else if (flag == "--level") {
            if (*v == "1") o.level = 1;
            else if (*v == "2") o.level = 2;
            else if (*v == "both") o.level = 0;
            else return bad(*v, "1, 2 or both");
        } else if (flag == "--pilot") {
            if (*v == "autoplay") o.pilot = PilotMode::Autoplay;
            else if (*v == "idle") o.pilot = PilotMode::Idle;
            else return bad(*v, "autoplay or idle");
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
    if (o.seed + static_cast<uint64_t>(o.matches) - 1 > UINT32_MAX) {
        error = "simulate: seeds from --seed " + std::to_string(o.seed) + " for " + std::to_string(o.matches) +
                " rounds pass 4294967295";
        return std::nullopt;
    }
    return o;
}

void ShardRange(const SimulateOptions& o, int& first, int& last) {
    const int64_t m = o.matches;
    first = static_cast<int>(m * (o.shardIndex - 1) / o.shardCount);
    last = static_cast<int>(m * o.shardIndex / o.shardCount);
}

int LevelOfRound(const SimulateOptions& o, int index) { return o.level != 0 ? o.level : 1 + index % 2; }

std::string RoundJson(const RoundResult& r) {
    OJson j;
    j["seed"] = r.seed;
    j["level"] = r.level;
    j["pilot"] = PilotName(r.pilot);
    j["outcome"] = RoundOutcomeName(r.outcome);
    j["matchSeconds"] = Round3(r.matchSeconds);
    j["frames"] = r.frames;
    j["soldiers"] = {{"blue", TallyJson(r.blue)}, {"green", TallyJson(r.green)}};
    j["cores"] = {{"blue", Round3(r.blueCore)}, {"green", Round3(r.greenCore)}};
    j["healthTower"] = r.healthTower;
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
    // Last, so that comparing two runs is cutting this field off.
    j["wallMs"] = std::round(r.wallMilliseconds * 10.0) / 10.0;
    return j.dump();
}

std::string SummaryJson(const SimulateOptions& o, const std::vector<RoundResult>& rounds) {
    OJson j = TotalsJson(Count(rounds, 0));
    j["seed"] = o.seed;
    j["matches"] = o.matches;
    j["shard"] = std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount);
    j["pilot"] = PilotName(o.pilot);
    j["maxSeconds"] = o.maxSeconds;
    OJson levels = OJson::object();
    for (int level : LevelsIn(rounds)) levels[std::to_string(level)] = TotalsJson(Count(rounds, level));
    j["levels"] = levels;
    return j.dump(2) + "\n";
}

void PrintSummaryTable(std::ostream& out, const std::vector<RoundResult>& rounds) {
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %7s %6s %6s %10s %21s %9s %9s\n", "level", "rounds", "wins", "losses",
                  "stalemates", "blue win rate (95 %)", "median s", "p90 s");
    out << line;
    auto row = [&](const char* name, const Totals& t) {
        char rate[40];
        std::snprintf(rate, sizeof rate, "%.1f%% (%.1f-%.1f)", 100 * t.rate, 100 * t.lo, 100 * t.hi);
        std::snprintf(line, sizeof line, "%-6s %7d %6d %6d %10d %21s %9.1f %9.1f\n", name, t.rounds, t.wins, t.losses,
                      t.stalemates, rate, t.median, t.p90);
        out << line;
    };
    const std::vector<int> levels = LevelsIn(rounds);
    for (int level : levels) row(std::to_string(level).c_str(), Count(rounds, level));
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
    if (!files.Open(o.out, error)) {
        std::fprintf(stderr, "bricksiege simulate: %s\n", error.c_str());
        return 1;
    }
    CommandLine where;
    where.assetsDir = o.assetsDir;
    const fs::path assets = FindAssets(where);
    int jobs = o.jobs ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::max(1, std::min(jobs, count));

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
        for (int i; (i = next.fetch_add(1)) < count;) {
            const int index = first + i;
            RoundSetup setup;
            setup.config.seed = o.seed + static_cast<uint32_t>(index);
            setup.config.settingsMemory = settings;
            setup.config.assetsDir = assets;
            setup.level = LevelOfRound(o, index);
            setup.pilot = o.pilot;
            setup.maxSeconds = o.maxSeconds;
            RoundResult r = PlayRound(setup);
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
            changed.wait_for(lock, std::chrono::milliseconds(200));
            while (written < count && finished[static_cast<size_t>(written)])
                files.Line(RoundJson(results[static_cast<size_t>(written++)]));
            progress.Update(done);
        }
    }
    for (std::thread& t : threads) t.join();
    progress.Done();
    if (!files.Finish(SummaryJson(o, results), error)) {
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
        if (!anyError) std::fprintf(stderr, "bricksiege simulate: seed %u: %s\n", r.seed, r.error.c_str());
        anyError = true;
    }
    if (o.report && !RunReport(o.out)) {
        std::fprintf(stderr, "bricksiege simulate: the balance report failed\n");
        return 1;
    }
    return anyError ? 1 : 0;
}

}  // namespace bs
