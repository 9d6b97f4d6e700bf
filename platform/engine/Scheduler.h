#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/Sequence.h"
#include "platform/engine/Time.h"

namespace bs {

class Component;
class SceneObject;
class World;

/// Runs timed sequences: each parked run waits for a deadline on one of the clocks, and is
/// resumed once per frame (after the frame steps) when its deadline has come. A wait never
/// resumes in the frame in which it began.
class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler();

    /// Takes a run whose body has run up to its first wait (or to its end).
    void Start(Component& owner, Sequence sequence);
    /// Called by an awaited wait: parks the run until its deadline.
    void Park(Sequence::Handle handle, WaitKind kind, float seconds);
    /// Resumes every run whose wait is over.
    void ResumeDue();
    void StopOwner(const Component* owner);
    void StopObject(const SceneObject* object);
    void StopAll();
    /// Runs waiting now.
    size_t size() const;

    /// The scheduler resuming runs right now, if any: a run that waits again while it is being
    /// resumed parks here without a walk from its owner to the world.
    static Scheduler* Resuming() { return resumingNow_; }
    /// Parks `handle` again if it is the run being resumed (the common case: a loop that waits
    /// each time round). False when it is not, and nothing changed.
    bool ReparkRunning(Sequence::Handle handle, WaitKind kind, float seconds) {
        if (running_ < 0) return false;
        Run& r = runs_[static_cast<size_t>(running_)];
        if (r.handle != handle) return false;
        r.kind = kind;
        r.deadline = kind == WaitKind::Scaled     ? time_.time + seconds
                     : kind == WaitKind::Realtime ? time_.unscaledTime + seconds
                                                  : 0;
        r.parkedFrame = time_.frameCount;
        return true;
    }

private:
    struct Run {
        Sequence::Handle handle;
        const Component* owner;
        WaitKind kind;
        double deadline;
        long parkedFrame;
        bool stopRequested;
    };
    void End(size_t index);
    void Compact();

    World& world_;
    const Time& time_;
    std::vector<Run> runs_;
    long running_ = -1;  // index of the run being resumed
    bool resuming_ = false;
    bool needsCompaction_ = false;
    // Per thread: each thread resumes its own world's runs.
    static inline thread_local Scheduler* resumingNow_ = nullptr;
};

void WaitFor::await_suspend(Sequence::Handle handle) const {
    Scheduler* s = Scheduler::Resuming();
    if (s && s->ReparkRunning(handle, kind, seconds)) return;
    ParkNew(handle, kind, seconds);
}

}  // namespace bs
