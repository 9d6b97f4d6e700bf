#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Sequence.h"
#include "platform/engine/Time.h"

namespace bs {

class Component;
class SceneObject;
class World;

namespace detail {
/// Free lists of coroutine frames by size class (64, 128, ... 1024 bytes, header included),
/// carved from 64 KiB chunks that live as long as the pool. One per world: frames are taken
/// and given back on the thread that runs that world.
class FramePool {
public:
    static constexpr std::size_t kClasses = 5;
    static constexpr std::size_t kChunk = 64 * 1024;
    FramePool();
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    /// The size class of a block of `size` bytes, or -1 when it is too large to pool.
    static int ClassOf(std::size_t size);
    void* Take(int cls);
    void Give(void* block, int cls) noexcept;

private:
    struct Free {
        Free* next;
    };
    void Refill(int cls);
    std::array<Free*, kClasses> free_{};
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
};
}  // namespace detail

/// Runs timed sequences. Every run belongs to the scheduler from the moment its coroutine is
/// made until its frame is freed: each parked run waits for a deadline on one of the clocks and
/// is resumed once per frame (after the frame steps) when its deadline has come. A wait never
/// resumes in the frame in which it began. A frame whose body is executing is never freed: a
/// stop asked for meanwhile takes effect when the body next waits or returns.
class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs `start` (a call of a sequence member) with the next run named `name` in error lines.
    template <class Fn>
    void StartNamed(std::string_view name, Fn&& start) {
        nextName_ = name;
        (void)start();
        nextName_ = kUnnamed;
    }

    // --- called by the coroutine machinery (Sequence.h)
    /// Takes a run whose body is about to start.
    void Adopt(Sequence::Handle handle);
    /// The run in slot `run` waits.
    void Park(uint32_t run, WaitKind kind, float seconds);
    /// The run in slot `run` returned (or threw).
    void Finished(uint32_t run) noexcept;
    /// Logs the exception being handled as thrown by the body of the run in slot `run`.
    void ReportThrow(uint32_t run) noexcept;

    /// Resumes every run whose wait is over.
    void ResumeDue();
    void StopOwner(const Component* owner);
    void StopObject(const SceneObject* object);
    void StopAll();
    /// Runs alive now.
    size_t size() const;

    detail::FramePool& framePool() { return pool_; }

private:
    static constexpr std::string_view kUnnamed = "sequence";
    struct Run {
        Sequence::Handle handle;  // null: ended (a hole until the next compaction)
        const Component* owner;
        std::string_view name;
        WaitKind kind;
        double deadline;
        long parkedFrame;
        bool busy;           // the body is executing (its first leg, or being resumed)
        bool stopRequested;  // stopped while busy: ends when the body next stops
        bool finished;       // returned while being resumed
    };
    // Ends run `index`, or marks it to end when its body next stops.
    void End(size_t index);
    void Free(size_t index) noexcept;
    void Compact();

    // Declared first: frames return to the pool when the runs are freed.
    detail::FramePool pool_;
    World& world_;
    const Time& time_;
    std::vector<Run> runs_;
    std::string_view nextName_ = kUnnamed;
    long running_ = -1;  // index of the run being resumed
    bool resuming_ = false;
    bool needsCompaction_ = false;
};

Sequence Sequence::promise_type::get_return_object() {
    scheduler->Adopt(Handle::from_promise(*this));
    return Sequence();
}

void Sequence::promise_type::FinalAwait::await_suspend(std::coroutine_handle<promise_type> handle) const noexcept {
    // May free the frame: nothing of it is touched after this.
    promise_type& p = handle.promise();
    p.scheduler->Finished(p.run);
}

void Sequence::promise_type::unhandled_exception() noexcept { scheduler->ReportThrow(run); }

// Inline, because every wait of every run comes through here: in the coroutine's body the
// compiler can fold it into the wait itself.
inline void Scheduler::Park(uint32_t run, WaitKind kind, float seconds) {
    Run& r = runs_[run];
    r.kind = kind;
    r.deadline = kind == WaitKind::Scaled     ? time_.time + seconds
                 : kind == WaitKind::Realtime ? time_.unscaledTime + seconds
                                              : 0;
    r.parkedFrame = time_.frameCount;
    if (running_ == static_cast<long>(run)) return;  // ResumeDue looks at it once the body stops
    // The end of a first leg.
    r.busy = false;
    if (r.stopRequested) Free(run);
}

void WaitFor::await_suspend(Sequence::Handle handle) const {
    Sequence::promise_type& p = handle.promise();
    p.scheduler->Park(p.run, kind, seconds);
}

}  // namespace bs
