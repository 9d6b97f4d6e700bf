// Worlds side by side: eight seeded rounds, each with its own input script, run on eight threads
// at once must play exactly as each plays alone. Built and run under ThreadSanitizer in CI
// (.ci/tsan.sh), where any state the worlds share without care shows up as a report.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Trace.h"
#include "platform/engine/Log.h"
#include "platform/engine/SharedFileCache.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

struct Round {
    uint32_t seed;
    std::string input;
};

// Seeds and scripts differ so that the worlds really do different things at the same time.
const Round kRounds[] = {
    {1, "tap@1"},
    {2, "tap@0.5 drag@3:0,-200:1"},
    {3, "tap@2 hold@5:1:270,300"},
    {4, "tap@1 stick@2:1,0:3"},
    {5, "tap@1.5 tap@4:100,800 tap@6:440,800"},
    {6, "drag@0.2:270,700>270,300:0.5 tap@3"},
    {7, "tap@1 stick@1.5:-1,0.5:4 tap@8"},
    {8, "hold@0.5:2 tap@9:270,480"},
};

// Game seconds per round: the workers have chopped, carried and filled their bases a few times.
constexpr double kSeconds = 20;

struct Outcome {
    // What the validator says of the game scene, checked in a scratch world beside the round.
    std::vector<std::string> problems;
    std::string trace;
    std::vector<std::string> log;
    // Every half second: a hash of every object's name, activity and world placement.
    std::vector<uint64_t> digests;
};

void Mix(uint64_t& h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

uint64_t Digest(const World& world) {
    uint64_t h = 14695981039346656037ull;
    for (const SceneObject* o : world.objects()) {
        Mix(h, o->name.data(), o->name.size());
        const bool active = o->activeInHierarchy();
        Mix(h, &active, sizeof active);
        const Vec3 p = o->position();
        const Quat q = o->rotation();
        Mix(h, &p, sizeof p);
        Mix(h, &q, sizeof q);
    }
    return h;
}

Outcome Play(const Round& round) {
    LogCapture capture;
    test::TempDir data;
    WorldConfig config;
    config.headless = true;
    config.seed = round.seed;
    config.dataDir = data.path();
    config.inputScript = round.input;
    Outcome out;
    const std::filesystem::path assets = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    for (auto& p : Assets::Validate(assets / "scenes" / "1.json", assets)) out.problems.push_back(p.ToString());
    std::ostringstream trace;
    {
        World world(config);
        TraceObserver observer(world, trace);
        if (!world.LoadSceneNow("1")) return out;
        const long frames = static_cast<long>(kSeconds / test::kFrame);
        for (long f = 1; f <= frames; ++f) {
            world.Frame(test::kFrame);
            observer.AfterFrame();
            if (f % 30 == 0) out.digests.push_back(Digest(world));
        }
        world.Quit();
    }
    out.trace = trace.str();
    out.log = capture.lines;
    return out;
}

size_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

TEST(WorldsSideBySide, EightRoundsOnEightThreadsPlayAsEachPlaysAlone) {
    constexpr size_t n = std::size(kRounds);
    std::vector<Outcome> alone(n), together(n);
    for (size_t i = 0; i < n; ++i) alone[i] = Play(kRounds[i]);

    // The threads start cold, so that they race to read and parse the same files.
    ClearSharedFileCaches();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < n; ++i) threads.emplace_back([&, i] { together[i] = Play(kRounds[i]); });
    for (auto& t : threads) t.join();

    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("seed " + std::to_string(kRounds[i].seed) + ", input \"" + kRounds[i].input + "\"");
        ASSERT_FALSE(alone[i].digests.empty()) << "scene 1 did not load";
        // The round got somewhere: scene copied and the match started.
        EXPECT_NE(alone[i].trace.find("\"event\":\"scene\""), std::string::npos) << alone[i].trace;
        EXPECT_TRUE(alone[i].problems.empty()) << alone[i].problems.front();
        EXPECT_EQ(together[i].problems, alone[i].problems);
        EXPECT_EQ(together[i].trace, alone[i].trace);
        EXPECT_EQ(together[i].log, alone[i].log);
        ASSERT_EQ(together[i].digests.size(), alone[i].digests.size());
        EXPECT_EQ(FirstDifference(together[i].digests, alone[i].digests), alone[i].digests.size())
            << "half seconds differ from this one on";
    }
    // Different seeds and scripts give different rounds (the comparison is not of empty runs).
    EXPECT_NE(alone[0].digests.back(), alone[1].digests.back());
}

}  // namespace
}  // namespace bs
