#pragma once
#include <coroutine>
#include <cstddef>
#include <exception>

namespace bs {

class Component;

namespace detail {
// Coroutine frames of timed sequences come from size-class pools, so that runs started together
// sit together in memory and resuming many of them stays in cache.
void* AllocateSequenceFrame(std::size_t size);
void FreeSequenceFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

/// A timed sequence: a member function of a component returning Sequence and using co_await
/// Wait/WaitRealtime/NextFrame. Take parameters by value; never make a capturing lambda a
/// coroutine. Started with Component::StartSequence("Name"): the body runs at once up to its
/// first wait. A run ends when its body returns, when its owner stops all sequences, when its
/// owner object is destroyed or when the scene unloads.
class Sequence {
public:
    struct promise_type {
        Component* owner = nullptr;

        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&&...) : owner(&self) {}

        static void* operator new(std::size_t size) { return detail::AllocateSequenceFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeSequenceFrame(frame, size);
        }

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    /// Hands the coroutine over (to the scheduler).
    Handle Release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

enum class WaitKind { Scaled, Realtime, Frame };

/// What a sequence waits for. Awaiting it parks the run in the world's scheduler.
struct WaitFor {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(Sequence::Handle handle) const;  // in Scheduler.h
    /// The slow path: parks a run that is not the one being resumed.
    void ParkNew(Sequence::Handle handle, WaitKind kind, float seconds) const;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time (never resumes while the time scale is 0).
inline WaitFor Wait(float seconds) { return {WaitKind::Scaled, seconds}; }
/// Waits `seconds` of real time, whatever the time scale.
inline WaitFor WaitRealtime(float seconds) { return {WaitKind::Realtime, seconds}; }
/// Waits until the next frame.
inline WaitFor NextFrame() { return {WaitKind::Frame, 0}; }

}  // namespace bs

// The scheduler parks awaited waits; its header completes WaitFor.
#include "platform/engine/Scheduler.h"
