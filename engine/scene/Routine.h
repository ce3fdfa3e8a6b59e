#pragma once
#include "engine/core/Coroutine.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame };
    Kind kind = Kind::None;
    double until = 0.0;       // clock value to reach, for the timed waits
    uint64_t frame = 0;       // frame in which the wait began
};

// A routine: a coroutine on a component that waits and resumes (see Component::startRoutine).
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using HandleType = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    HandleType release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void reset()
    {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    HandleType handle_{};
};

namespace detail {
void beginWait(RoutineWait& wait, RoutineWait::Kind kind, double seconds);
}

// Waits for seconds of scaled game time; stands still while the time scale is 0.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const { detail::beginWait(h.promise().wait, RoutineWait::Kind::ScaledSeconds, seconds); }
    void await_resume() const noexcept {}
};

// Waits for seconds of real time, whatever the time scale. Reusable: every await starts anew.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const { detail::beginWait(h.promise().wait, RoutineWait::Kind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};

// Waits one frame: resumes after the next frame's per-frame work.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const { detail::beginWait(h.promise().wait, RoutineWait::Kind::NextFrame, 0.0); }
    void await_resume() const noexcept {}
};

// Waits for the end of the current frame (after drawing).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const { detail::beginWait(h.promise().wait, RoutineWait::Kind::EndOfFrame, 0.0); }
    void await_resume() const noexcept {}
};

template <class T>
TypeBuilder<T>& TypeBuilder<T>::op(const std::string& name, Routine (T::*fn)())
{
    type_.operations.push_back({name, ArgKind::None, [fn](Component& c, const Value&, const PointerEventData&) {
                                    c.startRoutine((static_cast<T&>(c).*fn)());
                                }});
    return *this;
}

} // namespace eng
