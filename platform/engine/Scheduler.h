#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/Sequence.h"

namespace bs {

class Component;
class SceneObject;
class World;

/// Runs timed sequences: each parked run waits for a deadline on one of the clocks, and is
/// resumed once per frame (after the frame steps) when its deadline has come. A wait never
/// resumes in the frame in which it began.
class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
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
    std::vector<Run> runs_;
    long running_ = -1;  // index of the run being resumed
    bool resuming_ = false;
    bool needsCompaction_ = false;
};

}  // namespace bs
