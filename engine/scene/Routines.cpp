/*
 * Runs components' coroutines and their delayed or repeating operation calls against the engine's
 * clock. A routine runs at once up to its first wait, which is noted in its promise; later passes
 * resume it when that wait is due. Stopping and cancelling only set flags, and sweepRoutines frees
 * the records afterwards, so the lists can be walked by index while routines and operations change
 * them. Each record has its own heap block, so references to it hold when a list grows.
 */
#include "engine/scene/Engine.h"

#include <algorithm>

namespace eng {

namespace detail {
// Deadlines count from the moment of the await: at time 10, a scaled wait of 2.5 is due at 12.5.
void beginWait(RoutineWait& wait, RoutineWait::Kind kind, double seconds)
{
    const Engine& e = Engine::current();
    wait.kind = kind;
    wait.frame = e.clock().frameCount;
    switch (kind) {
    case RoutineWait::Kind::ScaledSeconds:
        wait.until = e.clock().time + seconds;
        break;
    case RoutineWait::Kind::RealSeconds:
        wait.until = e.clock().realtime + seconds;
        break;
    default:
        wait.until = 0.0;
        break;
    }
}
} // namespace detail

void Engine::startRoutine(Component& owner, Routine routine)
{
    // On this and the next early return the Routine still owns its coroutine and destroys it
    // unrun.
    if (!routine) {
        return;
    }
    if (!owner.object().activeInHierarchy() || !owner.alive()) {
        log_.error(owner.typeName() + " on " + owner.object().path() +
                   ": a routine cannot start while the object is inactive");
        return;
    }
    auto record = std::make_unique<RoutineRecord>();
    record->owner.reset(&owner);
    record->object = &owner.object();
    record->ownerRaw = &owner;
    // From here the record holds the coroutine, and sweepRoutines destroys it.
    record->handle = routine.release();
    RoutineRecord& r = *record;
    routines_.push_back(std::move(record));
    resume(r);
}

void Engine::resume(RoutineRecord& r)
{
    Component* owner = r.owner.get();
    // The body may use its component, so once that is gone the routine is ended without being
    // resumed.
    if (!owner || r.finished) {
        r.finished = true;
        return;
    }
    // While set, this keeps a nested pass from resuming the routine again and a sweep from
    // destroying the frame being executed.
    r.running = true;
    // Clears the wait just served; a routine that suspends without setting a new one stays at None
    // and is not due in either pass.
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    if (std::exception_ptr error = r.handle.promise().error) {
        r.handle.promise().error = nullptr;
        // The promise caught the exception inside the coroutine; it is thrown again here so that
        // guarded handles it under the owner's name.
        guarded(*owner, "routine", [&error] { std::rethrow_exception(error); });
        r.finished = true;
    }
    if (r.handle.done()) {
        r.finished = true;
    }
}

void Engine::resumeRoutines(bool endOfFrame)
{
    // Routines started during the pass have already run to their first wait, so they are left for
    // a later pass.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.finished || r.running) {
            continue;
        }
        const RoutineWait& w = r.handle.promise().wait;
        bool due = false;
        if (endOfFrame) {
            due = w.kind == RoutineWait::Kind::EndOfFrame;
        } else {
            switch (w.kind) {
            case RoutineWait::Kind::NextFrame:
                // A wait begun in frame 7 is due from frame 8 on.
                due = clock_.frameCount > w.frame;
                break;
            case RoutineWait::Kind::ScaledSeconds:
                due = clock_.time >= w.until;
                break;
            case RoutineWait::Kind::RealSeconds:
                due = clock_.realtime >= w.until;
                break;
            default:
                break;
            }
        }
        if (due) {
            resume(*routines_[i]);
        }
    }
}

// Must not run inside resumeRoutines or runInvokes, whose counts are taken beforehand and would
// overrun the shortened lists. A routine stopped while running stays until a later sweep.
void Engine::sweepRoutines()
{
    auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<RoutineRecord>& r) {
        if (r->finished && !r->running) {
            r->handle.destroy();
            return true;
        }
        return false;
    });
    routines_.erase(it, routines_.end());
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& i) { return i->cancelled; }),
                   invokes_.end());
}

size_t Engine::runningRoutineCount() const
{
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->finished; }));
}

// Only marks the records: a routine that stops itself still runs on to its next wait or its end.
void Engine::stopRoutines(Component& owner)
{
    for (auto& r : routines_) {
        if (r->ownerRaw == &owner) {
            r->finished = true;
        }
    }
}

void Engine::stopObjectWork(const Object& object)
{
    for (auto& r : routines_) {
        if (r->object == &object) {
            r->finished = true;
        }
    }
    for (auto& i : invokes_) {
        if (i->object == &object) {
            i->cancelled = true;
        }
    }
}

// An unknown operation is logged, but an inactive object is ignored silently. A negative delay
// counts as 0, and a period of 0 or less means a single call.
void Engine::invoke(Component& owner, const std::string& operation, float delay, float period)
{
    if (!owner.type().operation(operation)) {
        log_.error(owner.typeName() + " on " + owner.object().path() + ": no operation '" + operation + "' to call");
        return;
    }
    if (!owner.object().activeInHierarchy()) {
        return;
    }
    auto record = std::make_unique<InvokeRecord>();
    record->owner.reset(&owner);
    record->object = &owner.object();
    record->ownerRaw = &owner;
    record->operation = operation;
    record->due = clock_.time + std::max(0.0f, delay);
    record->period = period;
    invokes_.push_back(std::move(record));
}

void Engine::cancelInvokes(Component& owner)
{
    for (auto& i : invokes_) {
        if (i->ownerRaw == &owner) {
            i->cancelled = true;
        }
    }
}

void Engine::runInvokes()
{
    const size_t count = invokes_.size();
    for (size_t k = 0; k < count; ++k) {
        InvokeRecord* i = invokes_[k].get();
        if (i->cancelled || clock_.time < i->due) {
            continue;
        }
        Component* owner = i->owner.get();
        if (!owner) {
            i->cancelled = true;
            continue;
        }
        if (i->period > 0.0f) {
            // Steps from the due time, not from now, to keep the rhythm: due 5, period 1 and time
            // 5.2 give 6. At time 7.5, 6 has passed already, so the next is 8.5 and the missed
            // calls are dropped.
            i->due += i->period;
            if (i->due <= clock_.time) {
                i->due = clock_.time + i->period;
            }
        } else {
            i->cancelled = true;
        }
        // The record is settled and the name copied before the call, so nothing in the record is
        // needed once the operation runs.
        const std::string operation = i->operation;
        callOperation(*owner, operation);
    }
}

} // namespace eng
