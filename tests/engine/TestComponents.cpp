/*
 * Provides two components for engine tests: one carries out actions on its first update, the other
 * runs coroutines that wait in different ways. The coroutines add lines to one shared journal, so
 * a test can read the order in which things happened.
 */
#include "engine/TestComponents.h"

namespace testing_support {

// One list for the whole process, made on first use. Nothing here empties it, so lines stay until
// a caller clears them.
std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

void Recorder::reflect(eng::TypeBuilder<Recorder>& t)
{
    t.field("label", &Recorder::label)
        .field("deactivateOnUpdate", &Recorder::deactivateOnUpdate)
        .field("destroyOnUpdate", &Recorder::destroyOnUpdate)
        .field("activateOnUpdate", &Recorder::activateOnUpdate)
        .field("target", &Recorder::target)
        .field("number", &Recorder::number)
        .field("speed", &Recorder::speed)
        .field("list", &Recorder::list)
        .field("spawn", &Recorder::spawn)
        .state("calls", &Recorder::calls)
        .state("hidden", &Recorder::hidden)
        .op("Ping", &Recorder::Ping)
        .op("PingInt", &Recorder::PingInt)
        .op("UseTarget", &Recorder::UseTarget)
        .op("Spawn", &Recorder::Spawn);
}

void Recorder::update()
{
    note("update");
    if (updated_) {
        return;
    }
    // Set before the actions, which therefore happen on the first update only; later updates just
    // add their note. A target left empty is skipped.
    updated_ = true;
    if (deactivateOnUpdate) {
        deactivateOnUpdate->setActive(false);
    }
    if (destroyOnUpdate) {
        engine().destroy(*destroyOnUpdate);
    }
    if (activateOnUpdate) {
        activateOnUpdate->setActive(true);
    }
}

void Recorder::Spawn() { engine().instantiate(spawn, eng::Vec3(1, 2, 3), eng::identityQuat()); }

void Waiter::reflect(eng::TypeBuilder<Waiter>& t)
{
    t.field("nothing", &Waiter::nothing)
        .op("scaled", &Waiter::scaled)
        .op("real", &Waiter::real)
        .op("frames", &Waiter::frames)
        .op("endOfFrame", &Waiter::endOfFrame)
        .op("missing", &Waiter::missing);
}

eng::Routine Waiter::scaled()
{
    journal().push_back("scaled:begin");
    co_await eng::WaitForSeconds{1.0f};
    journal().push_back("scaled:end");
}

eng::Routine Waiter::real()
{
    // The same wait object is awaited three times, so each await has to start a new wait of one
    // second.
    const eng::WaitForSecondsRealtime second{1.0f};
    for (int i = 1; i <= 3; ++i) {
        co_await second;
        journal().push_back("real:" + std::to_string(i));
    }
}

eng::Routine Waiter::frames()
{
    journal().push_back("frames:0");
    co_await eng::NextFrame{};
    journal().push_back("frames:1");
    co_await eng::NextFrame{};
    journal().push_back("frames:2");
}

eng::Routine Waiter::endOfFrame()
{
    co_await eng::EndOfFrame{};
    journal().push_back("endOfFrame");
}

eng::Routine Waiter::missing()
{
    co_await eng::NextFrame{};
    journal().push_back("missing:before");
    // The journal lines around this call show whether the routine got past it.
    nothing->setActive(false);
    journal().push_back("missing:after");
}

void registerTestComponents()
{
    // Repeated calls do nothing, so each test may call this and the types are still added once.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    eng::TypeRegistry::get().add<Recorder>("Recorder");
    eng::TypeRegistry::get().add<Waiter>("Waiter");
}

} // namespace testing_support
