/*
 * Prepares a run from its command line and settles its exit code. The asset folder is resolved
 * once while the world's configuration is built. The chosen level goes into the settings before a
 * recording header copies them, so StoreLevel has to run before AddSessionInput. Trace and
 * recording share one pattern: the writer is created, its ok() is asked at once, and a failure
 * becomes one line on stderr and a false result. EndRun quits the world first and reads the
 * failure flags afterwards.
 */
#include "app/Session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/Recording.h"
#include "match/GameNames.h"
#include "platform/engine/Log.h"
#include "pilot/Pilot.h"

namespace bs {
namespace fs = std::filesystem;

void HoldStandardDescriptors() {
    // Goes upwards because open gives the lowest free number: with 0 already held, a closed 1 is
    // normally what open returns for fd 1.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Read-only: writes to it fail as they would have on the closed one.
        const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // The copy made by dup2 does not inherit close-on-exec, so this path needs no F_SETFD of
        // its own.
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        } else if (held == fd) {
            // Taken for the standard descriptor itself: it must outlive an exec like the others.
            ::fcntl(fd, F_SETFD, 0);
        }
    }
}

fs::path FindAssets(const std::string& flag, const char* env, const fs::path& exe, const fs::path& sourceTree) {
    // Asked for by name: used as given, so a wrong folder is an error, never a quiet fallback.
    if (!flag.empty()) return flag;
    if (env && *env) return env;
    std::error_code ec;
    if (!exe.empty()) {
        // Two levels up from the binary: /usr/bin/bricksiege gives /usr/share/bricksiege.
        fs::path installed = exe.parent_path().parent_path() / "share" / "bricksiege";
        if (fs::is_directory(installed, ec)) return installed;
    }
    return sourceTree;
}

fs::path FindAssets(const CommandLine& cl) {
    std::error_code ec;
    // When the link cannot be read, an empty path is passed on and the installed folder is not
    // tried.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return FindAssets(cl.assetsDir, std::getenv("BRICKSIEGE_ASSETS"), ec ? fs::path() : exe,
                      fs::path(BS_SOURCE_DIR) / "assets");
}

WorldConfig MakeWorldConfig(const CommandLine& cl, bool headless) {
    WorldConfig config;
    config.headless = headless;
    config.seed = cl.seed;
    config.dataDir = cl.dataDir;
    config.assetsDir = FindAssets(cl);
    log::Info("data files: " + config.assetsDir.string());
    config.width = cl.width;
    config.height = cl.height;
    config.inputScript = cl.input;
    // A screenshot or a video has nobody listening.
    config.audioDevice = cl.screenshot.empty() && cl.video.empty();
    config.muted = cl.mute;
    if (cl.quality) config.quality = static_cast<int>(*cl.quality);
    return config;
}

void StoreLevel(World& world, std::optional<int> level) {
    if (!level) return;
    world.settings.SetInt(names::kLevelKey, *level);
    world.settings.Save();
}

bool OpenTrace(World& world, const CommandLine& cl, std::unique_ptr<TraceObserver>& out) {
    out.reset();
    if (cl.trace.empty()) return true;
    out = std::make_unique<TraceObserver>(world, fs::path(cl.trace));
    // The same check serves opening and later writes. On failure the observer is dropped, so the
    // caller is not left holding one that cannot write.
    if (TraceWritten(cl, out.get())) return true;
    out.reset();
    return false;
}

bool TraceWritten(const CommandLine& cl, const TraceObserver* trace) {
    if (!trace || trace->ok()) return true;
    std::fprintf(stderr, "bricksiege: cannot write the trace to %s: %s\n", cl.trace == "-" ? "standard output" : cl.trace.c_str(),
                 trace->failure().c_str());
    return false;
}

const char* GameStateName(GameState state) {
    for (auto& [name, value] : EnumNames<GameState>::values)
        if (value == state) return name;
    return "?";
}

bool RecordingWritten(const World& world) {
    const auto* recorder = world.System<InputRecorder>();
    return !recorder || recorder->ok();
}

int EndRun(World& world, int rc) {
    world.Quit();
    // The recording's last lines are flushed by the quit step.
    if (const auto* recorder = world.System<InputRecorder>(); recorder && !recorder->ok()) {
        std::fprintf(stderr, "bricksiege: cannot write the recording to %s: %s\n", recorder->file().c_str(),
                     recorder->failure().c_str());
        rc = 1;
    }
    // A failure replaces whatever rc was passed in, so 0 and 2 both become 1; without one, rc goes
    // through unchanged.
    return world.settings.saveFailed() || world.outOfMemory() ? 1 : rc;
}

bool AddSessionInput(World& world, const CommandLine& cl) {
    if (cl.autoplay) world.AddSystem(std::make_unique<Pilot>(world, PilotMode::Autoplay));
    if (cl.record.empty()) return true;
    RecordingHeader header;
    header.seed = cl.seed;
    header.scene = cl.scene;
    // Read from the settings rather than from the command line, so the header has the level in
    // force even when no --level was given.
    header.level = world.settings.GetInt(names::kLevelKey, names::kDefaultLevel);
    header.width = cl.width;
    header.height = cl.height;
    header.autoplay = cl.autoplay;
    header.settings = world.settings.values();
    auto& recorder = world.AddSystem(std::make_unique<InputRecorder>(world, cl.record, header));
    if (recorder.ok()) return true;
    std::fprintf(stderr, "bricksiege: cannot write the recording to %s: %s\n", cl.record.c_str(),
                 recorder.failure().c_str());
    return false;
}

}  // namespace bs
