#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace bs {

namespace detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;  // let the address sanitizer see every frame on its own
#else
constexpr bool kPoolFrames = true;
#endif

// Free lists of frames by size class (64, 128, ... 1024 bytes), carved from 64 KiB chunks that
// live as long as their thread. A world and its sequences stay on the thread that made them.
class FramePool {
public:
    static constexpr std::size_t kClasses = 5;
    static constexpr std::size_t kChunk = 64 * 1024;

    static int ClassOf(std::size_t size) {
        std::size_t block = 64;
        for (int c = 0; c < static_cast<int>(kClasses); ++c, block *= 2)
            if (size <= block) return c;
        return -1;
    }

    void* Take(int cls) {
        Free*& head = free_[static_cast<std::size_t>(cls)];
        if (!head) Refill(cls);
        Free* f = head;
        head = f->next;
        return f;
    }
    void Give(void* p, int cls) {
        Free* f = static_cast<Free*>(p);
        f->next = free_[static_cast<std::size_t>(cls)];
        free_[static_cast<std::size_t>(cls)] = f;
    }

private:
    struct Free {
        Free* next;
    };
    void Refill(int cls) {
        const std::size_t block = std::size_t{64} << cls;
        chunks_.push_back(std::make_unique<std::byte[]>(kChunk));
        std::byte* base = chunks_.back().get();
        // Hand the blocks out in address order.
        for (std::size_t at = kChunk / block; at-- > 0;) Give(base + at * block, cls);
    }
    std::array<Free*, kClasses> free_{};
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
};

// One pool per thread: a world runs on one thread, and worlds on other threads must not share
// free lists with it.
FramePool& Pool() {
    static thread_local FramePool pool;
    return pool;
}

}  // namespace

void* AllocateSequenceFrame(std::size_t size) {
    const int cls = kPoolFrames ? FramePool::ClassOf(size) : -1;
    return cls < 0 ? ::operator new(size) : Pool().Take(cls);
}

void FreeSequenceFrame(void* frame, std::size_t size) noexcept {
    const int cls = kPoolFrames ? FramePool::ClassOf(size) : -1;
    if (cls < 0)
        ::operator delete(frame);
    else
        Pool().Give(frame, cls);
}

}  // namespace detail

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
