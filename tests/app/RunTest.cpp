// A whole headless run from a command line: its exit code tells whether what it was asked to
// write (trace, settings) was written, and it finds its data files where the game is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <map>

#include "app/Headless.h"
#include "app/Session.h"
#include "app/Windowed.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflect.h"
#include "tests/support/TestWorld.h"

namespace bs {

// Stands for a load too big for the memory there is: its creation step cannot get any.
class RunsOutOfMemory : public Component {
public:
    void OnCreate() override { throw std::bad_alloc(); }
};
BS_REGISTER_COMPONENT(RunsOutOfMemory)

namespace {
namespace fs = std::filesystem;

TEST(RunTest, TheExitCodeSaysWhetherTheTraceAndTheSettingsWereWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after --headless --seconds 1 --data-dir DIR
        std::function<void(const fs::path& data)> arrange;
        int rc;
        const char* says;  // on stderr or in the log
        bool alone = false;  // and nothing else is said
    };
    const Case cases[] = {
        {"a plain run", {"--level", "2", "--trace", "TRACE"}, nullptr, 0, nullptr},
        {"a trace to a full disk", {"--input", "tap@0.5", "--trace", "/dev/full"}, nullptr, 1,
         "cannot write the trace to /dev/full: No space left on device"},
        {"a trace to a folder that is not there", {"--trace", "/nonexistent/t.jsonl"}, nullptr, 1,
         "cannot write the trace to /nonexistent/t.jsonl"},
        {"a data folder that is a file", {"--level", "2"},
         [](const fs::path& d) { std::ofstream(d / "file") << "x"; }, 1, "cannot save settings"},
        {"a settings file that cannot be read", {},
         [](const fs::path& d) { fs::create_directories(d / "settings.json" / "x"); }, 1, "cannot save settings"},
        {"a stored level with no template", {"--level", "9"}, nullptr, 0,
         "saved level 9 has no level template; playing level 1"},
        {"a recording to a full disk", {"--record", "/dev/full"}, nullptr, 1,
         "cannot write the recording to /dev/full: No space left on device", true},
        {"a recording into a folder that is not there", {"--record", "/nonexistent/r.jsonl"}, nullptr, 1,
         "cannot write the recording to /nonexistent/r.jsonl: No such file or directory", true},
        {"a scene that is not there", {"--scene", "nosuch"}, nullptr, 1, "no scene named \"nosuch\"", true},
        {"a load that runs out of memory", {"--assets", "ASSETS"},
         [](const fs::path& d) {
             std::filesystem::create_directories(d / "assets" / "scenes");
             std::ofstream(d / "assets" / "scenes" / "1.json")
                 << R"({"objects": [{"name": "Huge", "components": [{"type": "RunsOutOfMemory"}]}]})";
         },
         1, "Huge/RunsOutOfMemory.OnCreate: out of memory", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.arrange) c.arrange(dir.path());
        const fs::path data = fs::is_regular_file(dir.path() / "file") ? dir.path() / "file" : dir.path();
        std::vector<std::string> args = {"--headless", "--seconds", "1", "--data-dir", data.string()};
        for (const auto& a : c.args)
            args.push_back(a == "TRACE" ? (dir.path() / "trace.jsonl").string() : a == "ASSETS" ? (dir.path() / "assets").string() : a);
        std::string error;
        auto cl = ParseCommandLine(args, error);
        ASSERT_TRUE(cl) << error;
        LogCapture log;
        log.echo = c.alone;
        testing::internal::CaptureStderr();
        const int rc = RunHeadless(*cl);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rc);
        if (c.says) {
            EXPECT_TRUE(err.find(c.says) != std::string::npos || log.Contains(c.says)) << err;
        }
        if (c.alone) {
            // Lines the player sees: the run's own and the log's errors and warnings.
            int said = 0;
            std::istringstream lines(err);
            for (std::string l; std::getline(lines, l);)
                said += l.starts_with("bricksiege: ") || l.starts_with("error: ") || l.starts_with("warning: ");
            EXPECT_EQ(said, 1) << err;
        }
    }
}

// Started with standard output closed, a run must not write its trace (`--trace -`) into the
// next file it opens, and the write must fail so that the run says so.
TEST(RunTest, AClosedStandardOutputIsNeverHandedToAFile) {
    test::TempDir dir;
    const std::string file = (dir.path() / "settings.json.tmp").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(1);
        HoldStandardDescriptors();
        const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
        const bool writeFails = ::write(1, "x", 1) < 0;
        ::_exit(opened != 1 && writeFails ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadText(file), "") << "nothing meant for standard output went into the file";
}

TEST(RunTest, DataFilesAreFoundInOrderFlagEnvironmentInstallSourceTree) {
    test::TempDir dir;
    const fs::path installedExe = dir.path() / "prefix" / "bin" / "bricksiege";
    fs::create_directories(dir.path() / "prefix" / "share" / "bricksiege");
    const fs::path buildExe = dir.path() / "build" / "release" / "bricksiege";
    const fs::path source = dir.path() / "src" / "assets";
    struct Case {
        const char* name;
        std::string flag;
        const char* env;
        fs::path exe;
        fs::path expected;
    };
    const Case cases[] = {
        {"the flag first", "/given", "/env", installedExe, "/given"},
        {"then the environment", "", "/env", installedExe, "/env"},
        {"an empty environment counts as unset", "", "", installedExe, dir.path() / "prefix" / "share" / "bricksiege"},
        {"then beside the binary", "", nullptr, installedExe, dir.path() / "prefix" / "share" / "bricksiege"},
        {"a build folder has none beside it", "", nullptr, buildExe, source},
        {"an unknown binary path", "", nullptr, fs::path(), source},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindAssets(c.flag, c.env, c.exe, source), c.expected) << c.name;
    }
}

// A windowed run with no display to show it on says so in one line and stops, instead of
// playing on unseen.
TEST(RunTest, AWindowWithNoDisplayIsOneLineAndExitOne) {
    std::map<std::string, std::string> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* v = std::getenv(name)) saved[name] = v;
        unsetenv(name);
    }
    test::TempDir data;
    CommandLine cl;
    cl.dataDir = data.path().string();
    cl.seconds = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWindowed(cl), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_NE(said.find("no display to open a window on"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace bs
