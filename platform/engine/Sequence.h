#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace bs {

class Component;
class Scheduler;

namespace detail {
/// The scheduler of the component's world (its runs, its frame pool).
Scheduler& SchedulerOf(Component& owner);
// Coroutine frames of timed sequences come from the owning world's size-class pools, so that
// runs started together sit together in memory and resuming many of them stays in cache.
void* AllocateSequenceFrame(std::size_t size, Scheduler& scheduler);
void FreeSequenceFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

/// A timed sequence: a member function of a component returning Sequence and using co_await
/// Wait/WaitRealtime/NextFrame. Take parameters by value; never make a capturing lambda a
/// coroutine (a sequence belongs to the component it is called on: a coroutine that is not called
/// on a component, such as a lambda, does not compile).
///
/// Started with Component::StartSequence("Name"): the body runs at once up to its first wait.
/// From the call on, the run belongs to the world's scheduler, whatever becomes of the returned
/// value, so calling the member directly starts a run just the same (but without its name in
/// error lines). A run ends when its body returns or throws (logged), when its owner stops all
/// sequences, when its owner object is destroyed or when the scene unloads.
class [[nodiscard("the run belongs to the scheduler; start sequences with StartSequence")]] Sequence {
public:
    struct promise_type {
        Component* owner;
        Scheduler* scheduler;
        // The run's slot in the scheduler (kept up to date when the scheduler closes holes).
        uint32_t run = 0;

        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&&...) : owner(&self), scheduler(&detail::SchedulerOf(self)) {
            static_assert(std::is_convertible_v<std::remove_reference_t<Self>*, Component*>, "a timed sequence is a member of a component");
        }

        template <class Self, class... Args>
        static void* operator new(std::size_t size, Self& self, Args&&...) {
            return detail::AllocateSequenceFrame(size, detail::SchedulerOf(self));
        }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeSequenceFrame(frame, size); }

        // The scheduler takes the run before the body starts (in Scheduler.h).
        inline Sequence get_return_object();
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwait {
            bool await_ready() const noexcept { return false; }
            inline void await_suspend(std::coroutine_handle<promise_type> handle) const noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwait final_suspend() noexcept { return {}; }
        void return_void() {}
        /// Logs the error; the run then ends like one that returned.
        inline void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&&) noexcept = default;
    Sequence& operator=(Sequence&&) = delete;

private:
    Sequence() = default;
};

enum class WaitKind { Scaled, Realtime, Frame };

/// What a sequence waits for. Awaiting it parks the run in the world's scheduler.
struct WaitFor {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(Sequence::Handle handle) const;  // in Scheduler.h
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
