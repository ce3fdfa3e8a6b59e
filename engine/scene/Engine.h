#pragma once
#include "engine/core/Clock.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneList.h"

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class Store;
struct SceneDesc;
class SceneLoad;

struct EngineSettings {
    std::filesystem::path scenesDir;   // holds list.json, the scene files and templates/
    std::filesystem::path dataDir;     // the store's folder; empty: the user's data folder
    std::string dataFolderName = "game";   // the folder's name under the user's data folder
    std::string dataDirVariable;           // an environment variable that may name the folder
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int maxPhysicsStepsPerFrame = 8;   // catch-up steps after a long frame
    bool threadedLoads = true;         // parse asynchronous loads on a background thread
    size_t objectsPerLoadFrame = 48;   // objects an asynchronous load builds per frame
    bool echoLog = true;
    std::string packageIdentifier;     // the game's own, as published (the game's settings give it)
    unsigned randomSeed = 12345;
};

EngineSettings defaultEngineSettings();

// An asynchronous scene load, polled from the main thread.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    // While false, a load that is ready waits; once true it takes over at the next frame.
    bool allowSceneActivation = true;

private:
    friend class Engine;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

// Application services: what the phone's system would do for the game.
struct Application {
    std::string lastUrl;          // the last URL opened
    bool quitRequested = false;
    int sleepTimeout = -2;        // -1: the screen never sleeps; -2: the system's setting
    std::string packageIdentifier;
    std::function<void(const std::string&)> urlOpener;  // the window hands URLs to the system
    void openUrl(const std::string& url);
    void quit() { quitRequested = true; }
};

// The host: owns the scene, the clocks, the store, the services, and runs one frame at a time.
class Engine {
public:
    explicit Engine(EngineSettings settings = defaultEngineSettings());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    // One frame, given the real time that passed since the last one.
    void frame(float realDeltaSeconds);

    const EngineSettings& settings() const { return settings_; }
    const Clock& clock() const { return clock_; }
    const FrameTimings& timings() const { return timings_; }
    // The frame time components see: the physics step inside fixedUpdate, else the frame's.
    float deltaTime() const { return clock_.inFixedStep ? clock_.fixedDeltaTime : clock_.deltaTime; }
    // The share of a physics step (0 ... 1) the accumulator holds after this frame's steps.
    float physicsFraction() const;
    float timeScale() const { return clock_.timeScale; }
    void setTimeScale(float scale);
    int randomRange(int minInclusive, int maxExclusive);

    Log& log() { return log_; }
    Store& store() { return *store_; }
    Application& application() { return application_; }

    // Scenes.
    Scene& scene() { return *scene_; }
    const SceneList& sceneList() const { return sceneList_; }
    int buildIndex() const { return scene_->buildIndex(); }
    const std::string& sceneName() const { return scene_->name(); }
    // Synchronous load: takes effect at the start of the next frame; the caller returns first.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    // Immediate load, between frames (start-up and tooling): creation moments run now.
    bool loadSceneNow(const std::string& name);
    bool loadSceneNow(int buildIndex);
    bool loadSceneFileNow(const std::filesystem::path& file);
    // The app went to the background (1) or came back (0): every component with an operation
    // "OnApplicationPause" hears it, as a phone game pauses when it loses the screen.
    void applicationPaused(bool paused);

    // Drops pending synchronous and asynchronous loads.
    void cancelPendingLoads();

    // Objects.
    Object& createObject(const std::string& name);
    Prefab loadTemplate(const std::string& name);
    Object* instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Object* parent = nullptr);
    void destroy(Object& object) { scene_->destroy(object); }
    Object* find(const std::string& name) const { return scene_->find(name); }
    Object* findWithTag(const std::string& tag) const { return scene_->findWithTag(tag); }
    template <class T>
    T* findFirst() const
    {
        return scene_->findFirst<T>();
    }

    // Systems.
    void addSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* findSystem() const
    {
        for (const auto& s : systems_) {
            if (T* t = dynamic_cast<T*>(s.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T& system() const
    {
        T* t = findSystem<T>();
        if (!t) {
            throw std::logic_error("engine system not installed");
        }
        return *t;
    }

    // Operations by name (scene bindings, delayed calls, messages, tooling).
    bool callOperation(Component& component, const std::string& operation, const Value& argument = {},
                       const PointerEventData& event = {});
    // Runs `fn` as a moment of `component`: a missing reference or another error is logged, not thrown.
    template <class F>
    void guarded(Component& component, const char* moment, F&& fn)
    {
        try {
            fn();
        } catch (const MissingReference& e) {
            reportMissingReference(component, e.field());
        } catch (const std::exception& e) {
            reportError(component, moment, e.what());
        }
    }

    // Routines and delayed calls (components call these through their own methods).
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(Component& owner);
    void invoke(Component& owner, const std::string& operation, float delay, float period);
    void cancelInvokes(Component& owner);
    size_t runningRoutineCount() const;

    // Lifecycle notifications from objects and components.
    void objectActivityChanged(Object& object);
    void componentEnabledChanged(Component& component);
    void componentAdded(Component& component);
    void forgetComponent(Component& component);

private:
    struct RoutineRecord {
        Handle<Component> owner;
        const Object* object = nullptr;
        const Component* ownerRaw = nullptr;
        Routine::HandleType handle;
        bool finished = false;
        bool running = false;
    };
    struct InvokeRecord {
        Handle<Component> owner;
        const Object* object = nullptr;
        const Component* ownerRaw = nullptr;
        std::string operation;
        double due = 0.0;
        float period = -1.0f;
        bool cancelled = false;
    };
    struct PendingSync {
        SceneEntry entry;
        int buildIndex = -1;
    };

    void switchSceneIfAsked();
    void runStarts();
    void runPhysicsSteps();
    void runUpdates();
    // Calls `call` on the running components of the moment's list, walking its array as it was when
    // the pass started (or the copy walkCopy makes of it), so that components added or destroyed
    // during the pass neither move nor free what it walks.
    template <class F>
    void runPass(FrameMoment moment, const char* name, F call);
    // Switches the component's onEnable mark, and with it its place in the moment lists.
    void markEnabled(Component& component, bool enabled);
    // A started component enabled during a pass of its moment gets its turn if it comes after the
    // one running.
    void joinPass(Component& component);
    // Moves the pass in progress from its list onto a copy, which outlives changes to the list.
    void walkCopy();
    void resumeRoutines(bool endOfFrame);
    void runInvokes();
    void runLateUpdates();
    void sweepRoutines();

    void activateComponents(Object& object);
    void deactivateComponents(Object& object);
    void stopObjectWork(const Object& object);
    void resume(RoutineRecord& record);
    void wake(Scene& scene);
    void unloadCurrent();
    void goLive(std::unique_ptr<Scene> next);
    // Loads a scene file at once; with nameFromFile the file's own name (and its place in the
    // list) wins over the entry's.
    bool loadNow(const SceneEntry& entry, int buildIndex, bool nameFromFile = false);
    void reportNotInList(const std::string& name);
    std::unique_ptr<Scene> buildScene(const SceneDesc& desc, const std::string& name, int buildIndex, std::string& error);
    void startAsync(const SceneEntry* entry, int buildIndex, const std::shared_ptr<AsyncLoad>& op);
    void pollAsync();
    void reportMissingReference(Component& component, const std::string& field);
    void reportError(Component& component, const char* moment, const std::string& what);

    EngineSettings settings_;
    Log log_;
    Clock clock_;
    FrameTimings timings_;
    Application application_;
    std::unique_ptr<Store> store_;
    SceneList sceneList_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::vector<std::unique_ptr<InvokeRecord>> invokes_;
    std::vector<Handle<Component>> pendingStarts_;
    // A pass walks its moment's list as it was at the start, in place, until a component enabled
    // during the pass has to join it; then it walks a copy (`snapshot_`) that takes it in.
    const ComponentList* walkedList_ = nullptr;
    const std::vector<Component*>* walked_ = nullptr;
    std::vector<Component*> snapshot_;
    FrameMoment passMoment_ = FrameMoment::Update;
    bool inPass_ = false;
    size_t passIndex_ = 0;
    std::unique_ptr<PendingSync> pendingSync_;
    std::unique_ptr<SceneLoad> asyncLoad_;
    std::map<std::string, Prefab> templates_;
    std::mt19937 random_;
    double physicsAccumulator_ = 0.0;
    Engine* previous_ = nullptr;
};

} // namespace eng
