#include "app/Video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/Session.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"
#include "platform/render/Renderer.h"

namespace bs {
namespace {

// Seconds of the end screen filmed after the round is decided, and the longest film without
// --seconds or --frames.
constexpr double kEndScreenSeconds = 3;
constexpr double kLongestFilm = 900;

// An ffmpeg process reading raw RGBA frames on its standard input and writing the file.
class Encoder {
public:
    ~Encoder() { Close(); }

    /// Starts ffmpeg for frames of `width` x `height`; false with one line on stderr.
    bool Open(const std::string& file, int width, int height, int fps) {
        const bool webm = file.ends_with(".webm");
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                         "-f", "rawvideo", "-pix_fmt", "rgba",
                                         "-s", std::to_string(width) + "x" + std::to_string(height),
                                         "-framerate", std::to_string(fps), "-i", "pipe:0",
                                         // 4:2:0 video needs even sides.
                                         "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"};
        // One encoder thread and no time or version in the file: the same frames make the same
        // bytes.
        const std::vector<std::string> codec =
            webm ? std::vector<std::string>{"-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline", "realtime",
                                            "-cpu-used", "8", "-row-mt", "0", "-threads", "1"}
                 : std::vector<std::string>{"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-threads", "1",
                                            "-movflags", "+faststart"};
        args.insert(args.end(), codec.begin(), codec.end());
        for (const char* a : {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-map_metadata", "-1"}) args.push_back(a);
        args.push_back(file);

        int fds[2];
        if (pipe(fds) != 0) {
            std::fprintf(stderr, "bricksiege: --video: cannot make a pipe: %s\n", std::strerror(errno));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int started = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        if (started != 0) {
            close(fds[1]);
            pid_ = -1;
            std::fprintf(stderr, "bricksiege: --video needs ffmpeg (%s): install Debian's ffmpeg (apt-get install ffmpeg)\n",
                         std::strerror(started));
            return false;
        }
        pipe_ = fds[1];
        return true;
    }

    bool open() const { return pipe_ >= 0; }

    /// Sends one frame; false once ffmpeg has gone away.
    bool Write(const std::vector<uint8_t>& pixels) {
        const uint8_t* p = pixels.data();
        size_t left = pixels.size();
        while (left > 0) {
            const ssize_t n = write(pipe_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    /// Ends the input and waits for ffmpeg; true when it wrote the file.
    bool Close() {
        if (pipe_ >= 0) {
            close(pipe_);
            pipe_ = -1;
        }
        if (pid_ < 0) return false;
        int status = 0;
        const pid_t done = waitpid(pid_, &status, 0);
        pid_ = -1;
        return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
};

bool Decided(World& world) {
    const MyGameManager* m = world.FindFirst<MyGameManager>();
    return m && (m->gameState == GameState::Win || m->gameState == GameState::Lose);
}

}  // namespace

int RunVideo(const CommandLine& cl) {
    // No display needed: Mesa renders into an offscreen surface (a chosen driver is kept).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // A dead ffmpeg makes the next write fail with an error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    // Known before the round is played: the file can be written (ffmpeg writes over it).
    if (std::FILE* f = std::fopen(cl.video.c_str(), "wb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "bricksiege: --video: cannot write %s: %s\n", cl.video.c_str(), std::strerror(errno));
        return 1;
    }
    ReplaySession replay;
    if (!cl.replay.empty() && !replay.Open(cl)) return 1;
    const CommandLine& run = cl.replay.empty() ? cl : replay.run();

    World world(MakeWorldConfig(run, false));
    Renderer* renderer = world.System<Renderer>();
    if (!renderer) {
        std::fprintf(stderr, "bricksiege: cannot film the round: %s\n",
                     Renderer::LastError().empty() ? "no renderer" : Renderer::LastError().c_str());
        return 1;
    }
    // The picture must not depend on how fast this machine draws.
    renderer->SetAutoLower(false);
    if (!cl.replay.empty()) {
        replay.RestoreSettings(world);
        replay.AddInput(world);
    } else {
        StoreLevel(world, run.level);
        if (!AddSessionInput(world, run)) return 1;
    }
    std::unique_ptr<TraceObserver> trace;
    if (!OpenTrace(world, run, trace)) return 1;
    if (!world.LoadSceneNow(run.scene)) return 1;

    const bool replaying = !cl.replay.empty();
    const bool bounded = replaying || cl.seconds || cl.frames;
    const long frames = replaying ? static_cast<long>(replay.recording().frames.size())
                        : bounded ? FrameCount(cl, 0)
                                  : static_cast<long>(std::ceil(kLongestFilm / cl.frameTime));
    Encoder encoder;
    const double shotEvery = 1.0 / cl.fps;
    long shots = 0;
    double t = 0;
    double decidedAt = -1;
    int rc = 0;
    for (long f = 0; f < frames && !world.quitRequested(); ++f) {
        const float dt = replaying ? replay.recording().frames[static_cast<size_t>(f)].dt : cl.frameTime;
        // The frame that first reaches the next shot's moment is kept, as a screenshot at that
        // moment would keep it.
        const bool shoot = (t + dt) / shotEvery >= static_cast<double>(shots) - 1e-6;
        if (shoot) renderer->CaptureNextFrame();
        world.Frame(dt);
        t += dt;
        if (trace) trace->AfterFrame();
        if (!TraceWritten(run, trace.get())) {
            rc = 1;
            break;
        }
        if (shoot) {
            if (!encoder.open() &&
                !encoder.Open(cl.video, renderer->capturedWidth(), renderer->capturedHeight(), cl.fps)) {
                rc = 1;
                break;
            }
            // A frame longer than a shot's time (a recorded slow one) holds the picture.
            bool written = true;
            while (written && t / shotEvery >= static_cast<double>(shots) - 1e-6) {
                written = encoder.Write(renderer->capturedPixels());
                ++shots;
            }
            if (!written) {
                std::fprintf(stderr, "bricksiege: --video: ffmpeg stopped taking frames for %s\n", cl.video.c_str());
                rc = 1;
                break;
            }
        }
        if (!bounded) {
            if (decidedAt < 0 && Decided(world)) decidedAt = t;
            if (decidedAt >= 0 && t >= decidedAt + kEndScreenSeconds) break;
        }
    }
    if (rc == 0 && !encoder.open()) {
        std::fprintf(stderr, "bricksiege: --video: no frame was filmed\n");
        rc = 1;
    }
    if (encoder.open() && !encoder.Close() && rc == 0) {
        std::fprintf(stderr, "bricksiege: --video: ffmpeg could not write %s\n", cl.video.c_str());
        rc = 1;
    }
    return EndRun(world, rc);
}

}  // namespace bs
