#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <climits>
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

// Each frame starts with the pool it came from (null: the heap), padded to keep the frame
// itself aligned as operator new would.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// NOLINTNEXTLINE(bugprone-sizeof-expression): the header holds a pointer, so its size is the point.
static_assert(kHeader >= sizeof(FramePool*));

}  // namespace

FramePool::FramePool() = default;
FramePool::~FramePool() = default;

int FramePool::ClassOf(std::size_t size) {
    std::size_t block = 64;
    for (int c = 0; c < static_cast<int>(kClasses); ++c, block *= 2)
        if (size <= block) return c;
    return -1;
}

void* FramePool::Take(int cls) {
    Free*& head = free_[static_cast<std::size_t>(cls)];
    if (!head) Refill(cls);
    Free* f = head;
    head = f->next;
    return f;
}

void FramePool::Give(void* block, int cls) noexcept {
    Free* f = static_cast<Free*>(block);
    f->next = free_[static_cast<std::size_t>(cls)];
    free_[static_cast<std::size_t>(cls)] = f;
}

void FramePool::Refill(int cls) {
    const std::size_t block = std::size_t{64} << cls;
    chunks_.push_back(std::make_unique<std::byte[]>(kChunk));
    std::byte* base = chunks_.back().get();
    // Hand the blocks out in address order.
    for (std::size_t at = kChunk / block; at-- > 0;) Give(base + at * block, cls);
}

Scheduler& SchedulerOf(Component& owner) { return owner.world().scheduler(); }

void* AllocateSequenceFrame(std::size_t size, Scheduler& scheduler) {
    const int cls = kPoolFrames ? FramePool::ClassOf(size + kHeader) : -1;
    FramePool* pool = cls < 0 ? nullptr : &scheduler.framePool();
    void* block = pool ? pool->Take(cls) : ::operator new(size + kHeader);
    *static_cast<FramePool**>(block) = pool;
    return static_cast<std::byte*>(block) + kHeader;
}

void FreeSequenceFrame(void* frame, std::size_t size) noexcept {
    void* block = static_cast<std::byte*>(frame) - kHeader;
    FramePool* pool = *static_cast<FramePool**>(block);
    if (pool)
        pool->Give(block, FramePool::ClassOf(size + kHeader));
    else
        ::operator delete(block);
}

}  // namespace detail

Scheduler::Scheduler(World& world) : world_(world), time_(world.time) {}

Scheduler::~Scheduler() { StopAll(); }

void Scheduler::Adopt(Sequence::Handle handle) {
    Sequence::promise_type& p = handle.promise();
    p.run = static_cast<uint32_t>(runs_.size());
    // Not due until it parks: its first leg runs now, in the caller.
    runs_.push_back(Run{handle, p.owner, nextName_, WaitKind::Frame, 0, LONG_MAX, true, false, false});
    nextName_ = kUnnamed;
}

void Scheduler::Finished(uint32_t run) noexcept {
    if (running_ == static_cast<long>(run)) {
        runs_[run].finished = true;
        return;
    }
    Free(run);  // returned within its first leg
}

void Scheduler::ReportThrow(uint32_t run) noexcept {
    const Run& r = runs_[run];
    detail::ReportThrow(*r.owner, r.name);
}

void Scheduler::ResumeDue() {
    const Time& t = time_;
    resuming_ = true;
    const size_t n = runs_.size();
    for (size_t i = 0; i < n; ++i) {
        Run& r = runs_[i];
        if (!r.handle || r.busy || r.parkedFrame >= t.frameCount) continue;
        bool due = r.kind == WaitKind::Frame || (r.kind == WaitKind::Scaled ? t.time >= r.deadline : t.unscaledTime >= r.deadline);
        if (!due) continue;
        running_ = static_cast<long>(i);
        r.busy = true;
        Sequence::Handle h = r.handle;
        h.resume();
        running_ = -1;
        // The vector may have grown while the run went on: look the entry up again.
        Run& after = runs_[i];
        after.busy = false;
        if (after.finished || after.stopRequested) Free(i);
    }
    resuming_ = false;
    if (needsCompaction_) Compact();
}

void Scheduler::End(size_t index) {
    Run& r = runs_[index];
    if (!r.handle) return;
    if (r.busy) {
        // Never free a frame that is executing: it ends when it next stops.
        r.stopRequested = true;
        return;
    }
    Free(index);
}

void Scheduler::Free(size_t index) noexcept {
    Run& r = runs_[index];
    Sequence::Handle h = r.handle;
    r.handle = nullptr;
    needsCompaction_ = true;
    h.destroy();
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
    size_t out = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (!runs_[i].handle) continue;
        if (out != i) {
            runs_[out] = runs_[i];
            runs_[out].handle.promise().run = static_cast<uint32_t>(out);
        }
        ++out;
    }
    runs_.resize(out);
    needsCompaction_ = false;
}

}  // namespace bs
