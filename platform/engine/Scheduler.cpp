#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace bs {

void WaitFor::ParkNew(Sequence::Handle handle, WaitKind kind, float seconds) const {
    handle.promise().owner->world().scheduler().Park(handle, kind, seconds);
}

Scheduler::Scheduler(World& world) : world_(world), time_(world.time) {}

Scheduler::~Scheduler() { StopAll(); }

void Scheduler::Start(Component&, Sequence sequence) {
    Sequence::Handle h = sequence.Release();
    // A body that finished without waiting is done; one that waits was parked by its wait.
    if (h && h.done()) h.destroy();
}

void Scheduler::Park(Sequence::Handle handle, WaitKind kind, float seconds) {
    const Time& t = world_.time;
    double deadline = kind == WaitKind::Scaled ? t.time + seconds : kind == WaitKind::Realtime ? t.unscaledTime + seconds : 0;
    if (running_ >= 0 && runs_[static_cast<size_t>(running_)].handle == handle) {
        Run& r = runs_[static_cast<size_t>(running_)];
        r.kind = kind;
        r.deadline = deadline;
        r.parkedFrame = t.frameCount;
        return;
    }
    runs_.push_back(Run{handle, handle.promise().owner, kind, deadline, t.frameCount, false});
}

void Scheduler::ResumeDue() {
    const Time& t = world_.time;
    resuming_ = true;
    Scheduler* outer = resumingNow_;
    resumingNow_ = this;
    size_t n = runs_.size();
    for (size_t i = 0; i < n; ++i) {
        Run& r = runs_[i];
        if (!r.handle || r.parkedFrame >= t.frameCount) continue;
        bool due = r.kind == WaitKind::Frame || (r.kind == WaitKind::Scaled ? t.time >= r.deadline : t.unscaledTime >= r.deadline);
        if (!due) continue;
        running_ = static_cast<long>(i);
        Sequence::Handle h = r.handle;
        h.resume();
        running_ = -1;
        // The vector may have grown while the run went on: look the entry up again.
        Run& after = runs_[i];
        if (h.done() || after.stopRequested) End(i);
    }
    resumingNow_ = outer;
    resuming_ = false;
    if (needsCompaction_) Compact();
}

void Scheduler::End(size_t index) {
    Run& r = runs_[index];
    if (!r.handle) return;
    if (running_ == static_cast<long>(index)) {
        // Never destroy a frame that is executing: finish it when it next stops.
        r.stopRequested = true;
        return;
    }
    r.handle.destroy();
    r.handle = nullptr;
    needsCompaction_ = true;
}

void Scheduler::StopOwner(const Component* owner) {
    for (size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].owner == owner) End(i);
    if (!resuming_ && needsCompaction_) Compact();
}

void Scheduler::StopObject(const SceneObject* object) {
    for (size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].handle && &runs_[i].owner->gameObject() == object) End(i);
    if (!resuming_ && needsCompaction_) Compact();
}

void Scheduler::StopAll() {
    for (size_t i = 0; i < runs_.size(); ++i) End(i);
    if (!resuming_ && needsCompaction_) Compact();
}

size_t Scheduler::size() const {
    return static_cast<size_t>(std::count_if(runs_.begin(), runs_.end(), [](const Run& r) { return r.handle != nullptr; }));
}

void Scheduler::Compact() {
    std::erase_if(runs_, [](const Run& r) { return !r.handle; });
    needsCompaction_ = false;
}

}  // namespace bs
