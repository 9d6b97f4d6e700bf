// --video films offscreen what the same flags play headless: its frames are the screenshots of
// the same moments, the same command makes the same file, and a filmed or photographed run
// writes the trace the headless run writes (and the renderer's quality line).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Video.h"
#include "app/Windowed.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// A short autoplayed round at a small size: the camera and the workers move from frame to frame.
CommandLine Flags(const fs::path& data, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--seed",     "3",       "--level",    "1", "--autoplay", "--size", "120x216",
                                     "--data-dir", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    auto cl = ParseCommandLine(args, error);
    EXPECT_TRUE(cl) << error;
    return cl ? *cl : CommandLine{};
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A trace less the renderer's own lines (a run that draws says its quality level).
std::string RoundLines(const fs::path& trace) {
    std::istringstream in(test::ReadText(trace));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"event\":\"quality\"") == std::string::npos) out += line + "\n";
    return out;
}

// Frame `n` of a video, or a picture, as RGB bytes.
std::vector<uint8_t> Rgb(const fs::path& file, int n, const fs::path& out) {
    const std::string select = n < 0 ? "" : " -vf 'select=eq(n\\," + std::to_string(n) + ")' -vframes 1";
    EXPECT_EQ(Shell("ffmpeg -v error -y -i '" + file.string() + "'" + select + " -f rawvideo -pix_fmt rgb24 '" +
                    out.string() + "'"),
              0);
    return Bytes(out);
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

TEST(Video, FramesAreTheScreenshotsOfTheSameMoments) {
    test::TempDir dir;
    const fs::path video = dir.path() / "round.mp4";
    {
        test::TempDir data;
        ASSERT_EQ(RunVideo(Flags(data.path(), {"--video", video.string(), "--fps", "10", "--seconds", "1.5"})), 0);
    }
    struct Moment {
        int frame;
        const char* at;
    };
    std::vector<std::vector<uint8_t>> shots;
    for (const Moment m : {Moment{5, "0.5"}, Moment{15, "1.5"}}) {
        test::TempDir data;
        const fs::path png = dir.path() / (std::string("at") + m.at + ".png");
        ASSERT_EQ(RunScreenshot(Flags(data.path(), {"--screenshot", png.string(), "--at", m.at})), 0);
        shots.push_back(Rgb(png, -1, dir.path() / "shot.rgb"));
        const auto frame = Rgb(video, m.frame, dir.path() / "frame.rgb");
        SCOPED_TRACE(m.at);
        // The encoding is lossy (and a small picture's colours are shared by four pixels): close
        // to its own moment, and much closer to it than to the other.
        EXPECT_LT(MeanDifference(frame, shots.back()), 8.0);
    }
    const auto early = Rgb(video, 5, dir.path() / "f.rgb");
    EXPECT_GT(MeanDifference(early, shots[1]), 2 * MeanDifference(early, shots[0]));
}

TEST(Video, TheSameCommandMakesTheSameFileAndTheTraceOfTheHeadlessRun) {
    test::TempDir dir;
    std::vector<std::vector<uint8_t>> files;
    for (const char* name : {"a.webm", "b.webm"}) {
        test::TempDir data;
        const fs::path file = dir.path() / name;
        ASSERT_EQ(RunVideo(Flags(data.path(), {"--video", file.string(), "--fps", "5", "--seconds", "1", "--trace",
                                             (dir.path() / (std::string(name) + ".trace")).string()})),
                  0);
        files.push_back(Bytes(file));
        EXPECT_GT(files.back().size(), 1000u);
    }
    EXPECT_EQ(files[0], files[1]);
    // The picture and the headless run of the same flags trace the same round.
    {
        test::TempDir data;
        ASSERT_EQ(RunHeadless(Flags(data.path(), {"--headless", "--seconds", "1", "--trace",
                                                (dir.path() / "headless.trace").string()})),
                  0);
    }
    {
        test::TempDir data;
        ASSERT_EQ(RunScreenshot(Flags(data.path(), {"--screenshot", (dir.path() / "s.png").string(), "--at", "1",
                                                  "--trace", (dir.path() / "shot.trace").string()})),
                  0);
    }
    const std::string headless = test::ReadText(dir.path() / "headless.trace");
    EXPECT_NE(headless.find("\"event\":\"state\""), std::string::npos);
    EXPECT_EQ(RoundLines(dir.path() / "a.webm.trace"), headless);
    EXPECT_EQ(RoundLines(dir.path() / "shot.trace"), headless);
}

TEST(Video, FailuresAreOneLineAndExitOne) {
    test::TempDir dir, data;
    struct Case {
        const char* name;
        std::string file;
        const char* path;  // PATH for the run; null: as it is
        const char* said;
    };
    const Case cases[] = {
        {"a folder that is not there", (dir.path() / "none" / "x.mp4").string(), nullptr, "cannot write"},
        {"no ffmpeg", (dir.path() / "x.mp4").string(), "/nonexistent", "--video needs ffmpeg"},
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path) setenv("PATH", c.path, 1);
        testing::internal::CaptureStderr();
        const int rc = RunVideo(Flags(data.path(), {"--video", c.file, "--seconds", "0.2"}));
        const std::string said = testing::internal::GetCapturedStderr();
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(rc, 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

}  // namespace
}  // namespace bs
