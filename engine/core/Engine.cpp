/*
 * Drives a game one frame() at a time: a requested scene switch first, then starts, physics steps,
 * updates, routines, delayed calls, late updates and drawing, with destroyed objects flushed and
 * the store committed at the end. Scenes are built while not live and take over through goLive(),
 * which unloads the old one before waking the new. Callbacks may destroy or add components, so the
 * loops walk copied lists and look at each component again before calling it. Ended routines and
 * delayed calls are first only marked; sweepRoutines() frees them.
 */
#include "engine/core/Engine.h"

#include "engine/scene/Instantiator.h"
#include "engine/scene/SceneDesc.h"
#include "engine/store/Store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace eng {

namespace {
// The engine made last. Each engine remembers the one before it and puts it back when destroyed,
// so nested engines have to end in reverse order.
Engine* gCurrent = nullptr;
}

EngineSettings defaultEngineSettings()
{
    EngineSettings s;
    s.scenesDir = std::filesystem::path(GAME_SOURCE_DIR) / "scenes";
    return s;
}

void Application::openUrl(const std::string& url)
{
    // Recorded even when no opener is set, so the request can still be seen.
    lastUrl = url;
    if (urlOpener) {
        urlOpener(url);
    }
}

// One started routine. Calls go through owner, which gives null once the component is gone; object
// and ownerRaw are bare addresses for comparing only and must not be dereferenced. finished marks
// the record for sweepRoutines(), which waits while running is set, because a coroutine may not be
// destroyed while it executes.
struct Engine::RoutineRecord {
    Handle<Component> owner;
    const Object* object = nullptr;
    const Component* ownerRaw = nullptr;
    Routine::HandleType handle;
    bool finished = false;
    bool running = false;
};

// A delayed call, kept by operation name. due is on the scaled clock, so a time scale of 0 holds
// it back. A period above 0 repeats the call; any other value, such as -1, makes it fire once.
struct Engine::InvokeRecord {
    Handle<Component> owner;
    const Object* object = nullptr;
    const Component* ownerRaw = nullptr;
    std::string operation;
    double due = 0.0;
    float period = -1.0f;
    bool cancelled = false;
};

// The scene asked for by loadScene(), kept until the next frame begins. There is one slot, so a
// later request replaces an earlier one.
struct Engine::PendingSync {
    SceneEntry entry;
    int buildIndex = -1;
};

// An asynchronous load in flight: the file is parsed (on a thread where there are threads),
// then the objects are built a budget per frame into a scene that is not live yet.
class SceneLoad {
public:
    SceneEntry entry;
    int buildIndex = -1;
    std::shared_ptr<AsyncLoad> op;
    std::thread worker;
    std::mutex mutex;
    std::atomic<bool> parsed{false};
    Parsed<SceneDesc> result;
    std::unique_ptr<Scene> staged;
    std::unique_ptr<Instantiator> builder;

    // Destroying a joinable std::thread ends the program, so dropping a load first waits here for
    // its parse to finish.
    ~SceneLoad()
    {
        if (worker.joinable()) {
            worker.join();
        }
    }

    // Runs on the worker thread, or on the main thread from pollAsync() when loads are not
    // threaded. Errors travel in the result and are logged by pollAsync().
    void parse(const std::filesystem::path& templatesDir)
    {
        auto text = readTextFile(entry.file);
        Parsed<SceneDesc> r;
        if (!text) {
            r.error = "scene file " + entry.file.string() + " cannot be read";
        } else {
            r = parseScene(*text, entry.file.string(), templatesDir);
        }
        std::lock_guard<std::mutex> lock(mutex);
        result = std::move(r);
        // Set only once result is in place, because pollAsync() takes this flag as leave to read
        // it.
        parsed = true;
    }
};

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)), random_(settings_.randomSeed)
{
    previous_ = gCurrent;
    // Set early, so that current() already gives this engine during the rest of the construction.
    gCurrent = this;
    log_.setEcho(settings_.echoLog);
    clock_.fixedDeltaTime = settings_.fixedDeltaTime;
    clock_.maximumDeltaTime = settings_.maximumDeltaTime;
    application_.packageIdentifier = settings_.packageIdentifier;
    store_ = std::make_unique<Store>(
        Store::dataDir(settings_.dataDir, Store::DataPlace{settings_.dataFolderName, settings_.dataDirVariable}), log_);
    sceneList_.load(settings_.scenesDir, log_);
    // An empty scene with build index -1 stands in until the first load, so createObject() and
    // instantiate() have somewhere to put objects. It has nothing to wake, so it is simply marked
    // live.
    scene_ = std::make_unique<Scene>(*this, "", -1);
    scene_->live_ = true;
}

Engine::~Engine()
{
    // The order matters: dropping the load joins its worker, the scene's onDisable and onDestroy
    // then run while the systems and the store still exist, and the commit comes after them so
    // that it includes what they stored.
    asyncLoad_.reset();
    unloadCurrent();
    systems_.clear();
    store_->commit();
    store_->checkpoint();
    store_.reset();
    gCurrent = previous_;
}

Engine& Engine::current()
{
    if (!gCurrent) {
        throw std::logic_error("no engine is running");
    }
    return *gCurrent;
}

Engine* Engine::currentOrNull() { return gCurrent; }

// Negative scales become 0, which stops scaled time: physics gets no new time, and scaled waits
// and delayed calls stand still, while update() goes on being called with a deltaTime of 0.
void Engine::setTimeScale(float scale) { clock_.timeScale = std::max(0.0f, scale); }

int Engine::randomRange(int minInclusive, int maxExclusive)
{
    // An empty range gives its lower end without drawing from random_. The distribution includes
    // both its ends, hence the - 1 below: 0 and 3 give 0, 1 or 2.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(random_);
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

// One frame, in the order docs/engine.md gives.
void Engine::frame(float realDeltaSeconds)
{
    const float realDt = std::max(0.0f, realDeltaSeconds);
    for (auto& s : systems_) {
        s->beginFrame(*this);
    }
    // Switching here, outside the component callbacks of the frame, lets a component that called
    // loadScene() finish its frame in the old scene. It also comes before runStarts(), so the new
    // scene starts and updates in this same frame.
    switchSceneIfAsked();

    clock_.frameCount += 1;
    clock_.realtime += realDt;
    // After a stall of 2 seconds with a cap of 1/3, the scaled clock moves 1/3 second at time
    // scale 1, while realtime moves the full 2.
    clock_.unscaledDeltaTime = std::min(realDt, clock_.maximumDeltaTime);
    clock_.deltaTime = clock_.unscaledDeltaTime * clock_.timeScale;
    clock_.time += clock_.deltaTime;

    using Ms = std::chrono::duration<double, std::milli>;
    const auto t0 = std::chrono::steady_clock::now();
    runStarts();
    const auto t1 = std::chrono::steady_clock::now();
    runPhysicsSteps();
    const auto t2 = std::chrono::steady_clock::now();
    runUpdates();
    resumeRoutines(false);
    runInvokes();
    runLateUpdates();
    for (auto& s : systems_) {
        s->lateFrame(*this);
    }
    const auto t3 = std::chrono::steady_clock::now();
    for (auto& s : systems_) {
        s->draw(*this);
    }
    const auto t4 = std::chrono::steady_clock::now();
    // Update time is the starts plus everything from runUpdates() to lateFrame(). The scene switch
    // before t0 and the end-of-frame work after t4 are not counted.
    timings_.update = Ms(t1 - t0).count() + Ms(t3 - t2).count();
    timings_.physics = Ms(t2 - t1).count();
    timings_.draw = Ms(t4 - t3).count();
    timings_.total = Ms(t4 - t0).count();
    resumeRoutines(true);
    // Comes after the end-of-frame routines, so those that finished there are freed in this frame
    // too.
    sweepRoutines();
    scene_->flushDestroyed();
    for (auto& s : systems_) {
        s->endFrame(*this);
    }
    store_->commit();
}

void Engine::runStarts()
{
    // A start() may activate more components; they land in the emptied list and get their start in
    // the next round of the same frame. After 16 rounds the rest waits for the next frame, so
    // starts that keep causing starts cannot hang this one.
    for (int round = 0; round < 16 && !pendingStarts_.empty(); ++round) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingStarts_);
        for (const Handle<Component>& h : batch) {
            Component* c = h.get();
            // A component can be queued more than once, hence the started_ check. One that is
            // inactive or disabled just now is dropped, and is queued again when it is enabled or
            // its object activated.
            if (!c || c->started_ || !c->isActiveAndEnabled()) {
                continue;
            }
            c->started_ = true;
            guarded(*c, "start", [c] { c->start(); });
        }
    }
}

void Engine::runPhysicsSteps()
{
    // Frame time is saved up and spent in whole fixed steps: with a step of 0.02, a frame of 0.05
    // s runs two steps and leaves 0.01 for the next frame.
    physicsAccumulator_ += clock_.deltaTime;
    int steps = 0;
    const double step = clock_.fixedDeltaTime;
    // The small tolerance keeps rounding from putting off a step when the saved time falls a hair
    // short of it.
    while (physicsAccumulator_ + 1e-9 >= step && steps < settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        for (Component* c : takeSnapshot()) {
            if (c->alive() && c->started_ && c->isActiveAndEnabled()) {
                guarded(*c, "fixedUpdate", [c] { c->fixedUpdate(); });
            }
        }
        for (auto& s : systems_) {
            s->physicsStep(*this, clock_.fixedDeltaTime);
        }
        clock_.inFixedStep = false;
    }
    // At the step limit the backlog is cut to at most one step, otherwise a slow frame would load
    // ever more steps onto the following ones. The time cut off never reaches fixedTime.
    if (steps == settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ = std::min(physicsAccumulator_, step);
    }
}

// Copies the component list into a buffer that is reused, so callbacks can add or remove
// components during a walk; added ones wait for the next walk. The next call overwrites the
// buffer, so walks must not be nested. The callers ask each pointer whether it is alive(), so a
// destroyed component has to stay in memory until the walk is over.
const std::vector<Component*>& Engine::takeSnapshot()
{
    snapshot_.assign(scene_->components().begin(), scene_->components().end());
    return snapshot_;
}

void Engine::runUpdates()
{
    for (Component* c : takeSnapshot()) {
        if (c->alive() && c->started_ && c->isActiveAndEnabled()) {
            guarded(*c, "update", [c] { c->update(); });
        }
    }
}

void Engine::runLateUpdates()
{
    for (Component* c : takeSnapshot()) {
        if (c->alive() && c->started_ && c->isActiveAndEnabled()) {
            guarded(*c, "lateUpdate", [c] { c->lateUpdate(); });
        }
    }
}

// ---- lifecycle ----

void Engine::activateComponents(Object& object)
{
    // Handles in a separate list, because awake() and onEnable() may destroy components or add to
    // components_.
    std::vector<Handle<Component>> list;
    for (const auto& c : object.components_) {
        list.emplace_back(c.get());
    }
    for (const Handle<Component>& h : list) {
        Component* c = h.get();
        if (!c || !object.activeInHierarchy_) {
            continue;
        }
        // awake() runs once, even for a disabled component. It may itself disable the component,
        // deactivate the object or destroy either, so the conditions are read again before
        // onEnable(). The flags are set before the calls, so a nested activation does not repeat
        // them.
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded(*c, "awake", [c] { c->awake(); });
        }
        if (h.get() && c->enabled_ && object.activeInHierarchy_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            guarded(*c, "onEnable", [c] { c->onEnable(); });
        }
        if (h.get() && !c->started_) {
            pendingStarts_.push_back(h);
        }
    }
}

void Engine::deactivateComponents(Object& object)
{
    std::vector<Handle<Component>> list;
    for (const auto& c : object.components_) {
        list.emplace_back(c.get());
    }
    for (const Handle<Component>& h : list) {
        Component* c = h.get();
        if (c && c->enableCalled_) {
            // Only a component that had its onEnable() gets an onDisable(), and clearing the flag
            // first keeps a nested deactivation from calling it twice.
            c->enableCalled_ = false;
            guarded(*c, "onDisable", [c] { c->onDisable(); });
        }
    }
    // Deactivating the object ends its routines and delayed calls for good; activating it again
    // does not bring them back. Disabling a single component, in componentEnabledChanged(), does
    // not stop them.
    stopObjectWork(object);
}

void Engine::objectActivityChanged(Object& object)
{
    // Objects of a scene under construction are left alone here; wake() or the end of
    // instantiate() activates them once all are built.
    if (!object.scene().live()) {
        return;
    }
    if (object.activeInHierarchy()) {
        activateComponents(object);
    } else {
        deactivateComponents(object);
    }
}

void Engine::componentEnabledChanged(Component& c)
{
    // Nothing to call yet: enabled_ is already stored, and activateComponents() goes by it when
    // the object becomes active.
    if (!c.object().scene().live() || !c.object().activeInHierarchy()) {
        return;
    }
    if (c.enabled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(c, "awake", [&c] { c.awake(); });
        }
        // Both flags are read again, since awake() may have disabled the component or already set
        // off its onEnable().
        if (!c.enableCalled_ && c.enabled_) {
            c.enableCalled_ = true;
            guarded(c, "onEnable", [&c] { c.onEnable(); });
        }
        if (!c.started_) {
            pendingStarts_.emplace_back(&c);
        }
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&c] { c.onDisable(); });
    }
}

void Engine::componentAdded(Component& c)
{
    // Walks all the object's components, but the awoken_ and enableCalled_ flags keep the older
    // ones from being woken or enabled twice.
    if (c.object().scene().live() && c.object().activeInHierarchy()) {
        activateComponents(c.object());
    }
}

// Matches by address, so it must run before that address can belong to another component. Records
// are marked rather than erased, because resumeRoutines() or runInvokes() may be going through the
// lists by index at this moment.
void Engine::forgetComponent(Component& component)
{
    for (auto& r : routines_) {
        if (r->ownerRaw == &component) {
            r->finished = true;
        }
    }
    for (auto& i : invokes_) {
        if (i->ownerRaw == &component) {
            i->cancelled = true;
        }
    }
}

void Engine::wake(Scene& scene)
{
    // The scene is live before the first callback, so activity changes made inside awake() take
    // effect at once. The objects are gathered as handles beforehand, as those callbacks may
    // create or destroy some.
    scene.live_ = true;
    std::vector<Handle<Object>> order;
    scene.visit([&](Object& o) {
        order.emplace_back(&o);
        return true;
    });
    for (const Handle<Object>& h : order) {
        if (Object* o = h.get(); o && o->activeInHierarchy()) {
            activateComponents(*o);
        }
    }
}

// ---- routines and delayed calls ----

namespace detail {
// Stamps a wait with the clock that resumeRoutines() will compare it with. Half a scaled second
// begun at time 10 gives until 10.5 and ends in the first frame that reaches it. Waits for the
// next frame or the end of the frame use no time, so until stays 0.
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
    // The record now owns the coroutine, and sweepRoutines() destroys it.
    record->handle = routine.release();
    RoutineRecord& r = *record;
    routines_.push_back(std::move(record));
    // Runs the routine up to its first wait before startRoutine() returns. r stays valid if the
    // routine starts others, since the list holds pointers and its growth does not move the
    // records.
    resume(r);
}

void Engine::resume(RoutineRecord& r)
{
    Component* owner = r.owner.get();
    if (!owner || r.finished) {
        r.finished = true;
        return;
    }
    r.running = true;
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    // An exception that left the coroutine is kept in its promise. Throwing it again inside
    // guarded() handles it like one from any other callback, and the routine ends there.
    if (std::exception_ptr error = r.handle.promise().error) {
        r.handle.promise().error = nullptr;
        guarded(*owner, "routine", [&error] { std::rethrow_exception(error); });
        r.finished = true;
    }
    if (r.handle.done()) {
        r.finished = true;
    }
}

void Engine::resumeRoutines(bool endOfFrame)
{
    // Routines started during this loop are added behind count. They have already run to their
    // first wait, so they are left for a later pass.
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
                // A wait begun in frame 7 is due from frame 8, so a routine started in update()
                // does not go on in the same frame's pass.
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

void Engine::sweepRoutines()
{
    auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<RoutineRecord>& r) {
        if (r->finished && !r->running) {
            // Frees the coroutine's frame and its locals. The record is erased below, so this
            // happens once per routine.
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

void Engine::invoke(Component& owner, const std::string& operation, float delay, float period)
{
    // Checked now, so that a wrong name is logged when the call is asked for and not only when it
    // falls due.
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
    // A negative delay counts as 0. Even then the call is made by runInvokes(): asked for in
    // update(), it comes later in the same frame.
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
        // Repeats keep their rhythm: due at 1.0 with a period of 0.5 and called at 1.1, the next
        // is due at 1.5. Missed calls are not made up for: called at 2.2, 1.5 has passed as well,
        // so the next is due at 2.7.
        if (i->period > 0.0f) {
            i->due += i->period;
            if (i->due <= clock_.time) {
                i->due = clock_.time + i->period;
            }
        } else {
            i->cancelled = true;
        }
        // The record is up to date and the name copied before the call, so nothing here reads the
        // record once the operation is running.
        const std::string operation = i->operation;
        callOperation(*owner, operation);
    }
}

// ---- operations and errors ----

bool Engine::callOperation(Component& component, const std::string& operation, const Value& argument,
                           const PointerEventData& event)
{
    const OperationInfo* op = component.type().operation(operation);
    if (!op) {
        log_.error(component.typeName() + " on " + component.object().path() + ": no operation '" + operation + "'");
        return false;
    }
    guarded(component, operation.c_str(), [&] { op->call(component, argument, event); });
    // True says that the operation was found, not that it ran without an error.
    return true;
}

void Engine::reportMissingReference(Component& component, const std::string& field)
{
    log_.error("MissingReference: " + component.typeName() + " on " + component.object().path() + ": field '" + field +
               "' is not set");
}

void Engine::reportError(Component& component, const char* moment, const std::string& what)
{
    log_.error(component.typeName() + " on " + component.object().path() + ": " + moment + ": " + what);
}

// ---- objects ----

Object& Engine::createObject(const std::string& name) { return scene_->createObject(name); }

Prefab Engine::loadTemplate(const std::string& name)
{
    // A template is parsed once and its description shared by later calls. Failures are not kept,
    // so the next call reads the file again.
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        return it->second;
    }
    Parsed<ObjectDesc> parsed = parseTemplate(name, settings_.scenesDir / "templates");
    if (!parsed) {
        log_.error(parsed.error);
        return {};
    }
    Prefab prefab{name, std::make_shared<const ObjectDesc>(std::move(*parsed.value))};
    templates_[name] = prefab;
    return prefab;
}

Object* Engine::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Object* parent)
{
    if (!prefab) {
        log_.error("instantiate: the template is empty");
        return nullptr;
    }
    // Taken off live while building, so no component wakes before the whole tree exists. The
    // activation at the end then runs awake() with the root already in place.
    scene_->live_ = false;
    Instantiator builder(*this, *scene_, {prefab.desc.get()}, parent);
    // The largest size_t as budget builds everything in one step.
    builder.step(static_cast<size_t>(-1));
    scene_->live_ = true;
    // Errors are logged but do not undo the work: if a root was made it is still returned, whereas
    // buildScene() rejects the whole scene.
    for (const std::string& e : builder.errors()) {
        log_.error(e);
    }
    if (builder.createdRoots().empty()) {
        return nullptr;
    }
    Object* root = builder.createdRoots().front();
    root->setPosition(position);
    root->setRotation(rotation);
    std::vector<Handle<Object>> order;
    std::function<void(Object&)> collect = [&](Object& o) {
        // Parents are listed before their children, so they also wake first.
        order.emplace_back(&o);
        for (Object* c : o.children()) {
            collect(*c);
        }
    };
    collect(*root);
    for (const Handle<Object>& h : order) {
        if (Object* o = h.get(); o && o->activeInHierarchy()) {
            activateComponents(*o);
        }
    }
    return root;
}

// ---- scenes ----

void Engine::reportNotInList(const std::string& name)
{
    log_.error("load scene: '" + name + "' is not in the scene list (" + (settings_.scenesDir / "list.json").string() + ")");
}

void Engine::loadScene(const std::string& name)
{
    const int index = sceneList_.indexOf(name);
    if (index < 0) {
        reportNotInList(name);
        return;
    }
    loadScene(index);
}

void Engine::loadScene(int buildIndex)
{
    const SceneEntry* entry = sceneList_.at(buildIndex);
    if (!entry) {
        log_.error("load scene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    // Only noted here, with a copy of the entry; switchSceneIfAsked() does the loading at the
    // start of the next frame.
    pendingSync_ = std::make_unique<PendingSync>(PendingSync{*entry, buildIndex});
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name)
{
    const int index = sceneList_.indexOf(name);
    auto op = std::make_shared<AsyncLoad>();
    if (index < 0) {
        reportNotInList(name);
        // A refused request still returns an operation, already done and failed, so callers need
        // no check for null.
        op->done_ = true;
        op->failed_ = true;
        return op;
    }
    startAsync(sceneList_.at(index), index, op);
    return op;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex)
{
    auto op = std::make_shared<AsyncLoad>();
    const SceneEntry* entry = sceneList_.at(buildIndex);
    if (!entry) {
        log_.error("load scene: no scene at build index " + std::to_string(buildIndex));
        op->done_ = true;
        op->failed_ = true;
        return op;
    }
    startAsync(entry, buildIndex, op);
    return op;
}

void Engine::startAsync(const SceneEntry* entry, int buildIndex, const std::shared_ptr<AsyncLoad>& op)
{
    asyncLoad_ = std::make_unique<SceneLoad>();
    // The entry has to be filled in before the thread starts, because parse() reads it there.
    asyncLoad_->entry = *entry;
    asyncLoad_->buildIndex = buildIndex;
    asyncLoad_->op = op;
    if (settings_.threadedLoads) {
        SceneLoad* load = asyncLoad_.get();
        const std::filesystem::path templatesDir = settings_.scenesDir / "templates";
        // The bare pointer holds because ~SceneLoad() joins the thread before the members go. The
        // directory is copied so that the worker does not read settings_.
        load->worker = std::thread([load, templatesDir] { load->parse(templatesDir); });
    }
}

void Engine::applicationPaused(bool paused)
{
    // Handles, because one listener's operation may destroy another that is still to be called.
    std::vector<Handle<Component>> listeners;
    for (Component* c : scene_->components()) {
        if (c->isActiveAndEnabled() && c->type().operation("OnApplicationPause")) {
            listeners.emplace_back(c);
        }
    }
    for (const Handle<Component>& h : listeners) {
        if (Component* c = h.get()) {
            callOperation(*c, "OnApplicationPause", paused ? 1 : 0);
        }
    }
}

void Engine::cancelPendingLoads()
{
    pendingSync_.reset();
    asyncLoad_.reset();
}

void Engine::switchSceneIfAsked()
{
    if (pendingSync_) {
        // A synchronous request is the newest word: it replaces a load still in flight.
        auto request = std::move(pendingSync_);
        asyncLoad_.reset();
        loadNow(request->entry, request->buildIndex);
        return;
    }
    if (asyncLoad_) {
        pollAsync();
    }
}

// Takes a load further once a frame: wait for the parse, build a budget of objects, then go live
// when allowed. Each failure marks op done and failed, drops the load and leaves the current scene
// in place.
void Engine::pollAsync()
{
    SceneLoad& load = *asyncLoad_;
    if (!load.parsed) {
        if (settings_.threadedLoads) {
            return;
        }
        load.parse(settings_.scenesDir / "templates");
    }
    // The flag is set just before the worker leaves parse(), so the thread may still be finishing;
    // the join waits for that.
    if (load.worker.joinable()) {
        load.worker.join();
    }
    if (!load.result) {
        log_.error("load scene '" + load.entry.name + "' failed: " + load.result.error);
        load.op->done_ = true;
        load.op->failed_ = true;
        asyncLoad_.reset();
        return;
    }
    if (!load.staged) {
        load.staged = std::make_unique<Scene>(*this, load.entry.name, load.buildIndex);
        std::vector<const ObjectDesc*> roots;
        for (const ObjectDesc& d : load.result.value->roots) {
            // These point into load.result, which therefore must not change or go away until the
            // building, spread over several frames, is over.
            roots.push_back(&d);
        }
        load.builder = std::make_unique<Instantiator>(*this, *load.staged, roots, nullptr);
    }
    const bool built = load.builder->step(settings_.objectsPerLoadFrame);
    // Building fills the first 0.9 of the progress: half built shows 0.45. The last tenth comes
    // with the activation.
    load.op->progress_ = 0.9f * load.builder->progress();
    if (!built) {
        return;
    }
    if (!load.builder->errors().empty()) {
        for (const std::string& e : load.builder->errors()) {
            log_.error(e);
        }
        log_.error("load scene '" + load.entry.name + "' failed; the current scene stays");
        load.op->done_ = true;
        load.op->failed_ = true;
        asyncLoad_.reset();
        return;
    }
    // The finished scene stays staged, and the question is asked again every frame until
    // activation is allowed.
    if (!load.op->allowSceneActivation) {
        return;
    }
    // load refers into asyncLoad_, so what is still needed is moved out before the reset. With
    // asyncLoad_ empty and op done before goLive(), a load begun by a callback during the switch
    // is not thrown away here.
    std::shared_ptr<AsyncLoad> op = load.op;
    std::unique_ptr<Scene> next = std::move(load.staged);
    asyncLoad_.reset();
    op->progress_ = 1.0f;
    op->done_ = true;
    goLive(std::move(next));
}

std::unique_ptr<Scene> Engine::buildScene(const SceneDesc& desc, int buildIndex, std::string& error)
{
    auto next = std::make_unique<Scene>(*this, desc.name, buildIndex);
    std::vector<const ObjectDesc*> roots;
    for (const ObjectDesc& d : desc.roots) {
        roots.push_back(&d);
    }
    Instantiator builder(*this, *next, roots, nullptr);
    builder.step(static_cast<size_t>(-1));
    // All or nothing: any error drops the half-built scene and returns null, with the messages
    // joined one per line.
    if (!builder.errors().empty()) {
        for (size_t i = 0; i < builder.errors().size(); ++i) {
            error += (i ? "\n" : "") + builder.errors()[i];
        }
        return nullptr;
    }
    return next;
}

// Whatever can fail, reading, parsing and building, comes before goLive(), so a failed load leaves
// the current scene untouched.
bool Engine::loadNow(const SceneEntry& entry, int buildIndex, bool nameFromFile)
{
    auto text = readTextFile(entry.file);
    if (!text) {
        log_.error("load scene '" + entry.name + "': scene file " + entry.file.string() + " cannot be read; the current scene stays");
        return false;
    }
    Parsed<SceneDesc> parsed = parseScene(*text, entry.file.string(), settings_.scenesDir / "templates");
    if (!parsed) {
        log_.error("load scene '" + entry.name + "' failed: " + parsed.error + "; the current scene stays");
        return false;
    }
    // For a scene opened by file, the name written inside it decides the build index. Otherwise
    // the entry's name replaces the one in the file.
    if (nameFromFile && !parsed.value->name.empty()) {
        buildIndex = sceneList_.indexOf(parsed.value->name);
    } else {
        parsed.value->name = entry.name;
    }
    std::string error;
    std::unique_ptr<Scene> next = buildScene(*parsed.value, buildIndex, error);
    if (!next) {
        log_.error(error);
        log_.error("load scene '" + entry.name + "' failed; the current scene stays");
        return false;
    }
    goLive(std::move(next));
    return true;
}

bool Engine::loadSceneNow(const std::string& name)
{
    const int index = sceneList_.indexOf(name);
    if (index < 0) {
        reportNotInList(name);
        return false;
    }
    return loadSceneNow(index);
}

bool Engine::loadSceneNow(int buildIndex)
{
    const SceneEntry* entry = sceneList_.at(buildIndex);
    if (!entry) {
        log_.error("load scene: no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    // An older request would otherwise replace this scene at the next frame. An unknown index
    // returns before this and leaves pending loads alone.
    cancelPendingLoads();
    return loadNow(*entry, buildIndex);
}

bool Engine::loadSceneFileNow(const std::filesystem::path& file)
{
    cancelPendingLoads();
    // The file's stem, such as level3 for level3.json, is the fallback for a file that gives no
    // name of its own.
    return loadNow(SceneEntry{file.stem().string(), file}, sceneList_.indexOf(file.stem().string()), true);
}

void Engine::unloadCurrent()
{
    if (!scene_) {
        return;
    }
    // The systems are told while the objects are still whole and enabled.
    for (auto& s : systems_) {
        s->sceneUnloading(*this, *scene_);
    }
    // A copy, since the callbacks below may change the scene's list. Every onDisable() comes
    // before the first onDestroy(), and components that never woke get neither.
    const std::vector<Component*> all = scene_->components();
    for (Component* c : all) {
        if (c->alive() && c->enableCalled_) {
            c->enableCalled_ = false;
            guarded(*c, "onDisable", [c] { c->onDisable(); });
        }
    }
    for (Component* c : all) {
        if (c->alive() && c->awoken_) {
            guarded(*c, "onDestroy", [c] { c->onDestroy(); });
        }
    }
    for (auto& r : routines_) {
        r->finished = true;
    }
    for (auto& i : invokes_) {
        i->cancelled = true;
    }
    // Freed before the scene, so the locals of ended coroutines are destroyed while the objects
    // they may refer to still exist.
    sweepRoutines();
    pendingStarts_.clear();
    scene_.reset();
}

void Engine::goLive(std::unique_ptr<Scene> next)
{
    // The old scene is gone before the new one wakes, so components of both are never active
    // together.
    unloadCurrent();
    scene_ = std::move(next);
    // Time saved up under the old scene must not run physics steps in the new one.
    physicsAccumulator_ = 0.0;
    store_->checkpoint();
    // The systems learn of the scene before wake(), so they know it by the time awake() and
    // onEnable() run.
    for (auto& s : systems_) {
        s->sceneLoaded(*this, *scene_);
    }
    wake(*scene_);
}

} // namespace eng
