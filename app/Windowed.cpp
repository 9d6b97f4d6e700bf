#include "app/Windowed.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/Session.h"
#include "platform/engine/World.h"
#include "platform/render/Renderer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "web/PageBridge.h"
#endif

namespace bs {
namespace {

bool HasRenderer(World& world, const char* what) {
    if (world.System<Renderer>()) return true;
    std::fprintf(stderr, "bricksiege: cannot %s: %s\n", what,
                 Renderer::LastError().empty() ? "no renderer" : Renderer::LastError().c_str());
    return false;
}

#ifdef __EMSCRIPTEN__
// A browser page cannot block: it calls back once per display frame instead. Returning to the
// page unwinds the C++ stack, so the run (command line included) lives on the heap, for as
// long as the page.
struct BrowserLoop {
    explicit BrowserLoop(const CommandLine& c) : cl(c), world(MakeWorldConfig(cl, false)) {}
    CommandLine cl;
    World world;
    std::unique_ptr<TraceObserver> trace;
    long frame = 0;
    double elapsed = 0;
    double last = 0;  // ms, the page's clock
};

void BrowserFrame(void* arg) {
    BrowserLoop& loop = *static_cast<BrowserLoop*>(arg);
    const bool framesDone = loop.cl.frames && loop.frame >= *loop.cl.frames;
    const bool secondsDone = loop.cl.seconds && loop.elapsed >= *loop.cl.seconds;
    const bool traceFailed = !TraceWritten(loop.cl, loop.trace.get());
    if (loop.world.quitRequested() || framesDone || secondsDone || traceFailed) {
        emscripten_cancel_main_loop();
        EndRun(loop.world, traceFailed ? 1 : 0);
        return;
    }
    const double now = emscripten_get_now();
    // A hidden tab pauses the loop; the world's longest step keeps the return from leaping.
    const float dt = loop.frame == 0 ? 1.0f / 60.0f : static_cast<float>((now - loop.last) / 1000.0);
    loop.last = now;
    loop.elapsed += dt;
    ApplyPageState(loop.world);
    loop.world.Frame(dt);
    if (loop.trace) loop.trace->AfterFrame();
    PublishFrame(loop.world, ++loop.frame);
}
#endif

}  // namespace

int RunWindowed(const CommandLine& cl) {
#ifdef __EMSCRIPTEN__
    auto* loop = new BrowserLoop(cl);
    World& world = loop->world;
    std::unique_ptr<TraceObserver>& trace = loop->trace;
#else
    // With nothing to show a window on, SDL falls back to a driver that shows nothing, and the
    // run would go on unseen for ever.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "bricksiege: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set): "
                             "add --headless to play without one\n");
        return 1;
    }
    World world(MakeWorldConfig(cl, false));
    std::unique_ptr<TraceObserver> trace;
#endif
    if (!HasRenderer(world, "open a window")) return 1;
    StoreLevel(world, cl.level);
    if (!AddSessionInput(world, cl)) return 1;
    if (!OpenTrace(world, cl, trace)) return 1;
    if (!world.LoadSceneNow(cl.scene)) return 1;
#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_arg(BrowserFrame, loop, 0, 1);
#endif

    using Clock = std::chrono::steady_clock;
    const Renderer& renderer = *world.System<Renderer>();
    const bool pace = !renderer.vsync();
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / renderer.refreshRate()));
    auto nextFrame = Clock::now();
    const long frameLimit = cl.frames ? *cl.frames : -1;
    const double secondsLimit = cl.seconds ? *cl.seconds : -1;
    auto last = Clock::now();
    double elapsed = 0;
    for (long f = 0; !world.quitRequested(); ++f) {
        if (frameLimit >= 0 && f >= frameLimit) break;
        if (secondsLimit >= 0 && elapsed >= secondsLimit) break;
        // Presenting waits for the display, so this is the display's rate; without vsync we
        // sleep to it.
        if (pace) {
            nextFrame += period;
            const auto now = Clock::now();
            if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
            else nextFrame = now;
        }
        const auto now = Clock::now();
        const float dt = f == 0 ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
        last = now;
        elapsed += dt;
        world.Frame(dt);
        if (trace) trace->AfterFrame();
        if (!TraceWritten(cl, trace.get())) return EndRun(world, 1);
    }
    return EndRun(world, 0);
}

int RunScreenshot(const CommandLine& cl) {
    // No display needed: Mesa renders into an offscreen surface (a chosen driver is kept).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World world(MakeWorldConfig(cl, false));
    if (!HasRenderer(world, "render the screenshot")) return 1;
    StoreLevel(world, cl.level);
    if (!AddSessionInput(world, cl)) return 1;
    std::unique_ptr<TraceObserver> trace;
    if (!OpenTrace(world, cl, trace)) return 1;
    if (!world.LoadSceneNow(cl.scene)) return 1;
    Renderer& renderer = *world.System<Renderer>();
    const double at = cl.screenshotAt ? *cl.screenshotAt : 0;
    const long frames = std::max(1L, static_cast<long>(std::ceil(at / cl.frameTime - 1e-6)));
    for (long f = 0; f < frames; ++f) {
        if (f == frames - 1) renderer.CaptureNextFrame();
        world.Frame(cl.frameTime);
        if (trace) trace->AfterFrame();
        if (!TraceWritten(cl, trace.get())) return EndRun(world, 1);
    }
    const bool written = renderer.WriteCapturedPng(cl.screenshot);
    // A failed write has logged its one line.
    return EndRun(world, written ? 0 : 1);
}

}  // namespace bs
