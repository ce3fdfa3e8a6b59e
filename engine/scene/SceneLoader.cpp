/*
 * Turns requests for a scene into the current scene. loadScene() and loadSceneAsync() only leave a
 * request in pendingSync_ or asyncLoad_, which switchSceneIfAsked() acts on, while the "Now"
 * methods load within the call. Either way the new scene is parsed and built beside the running
 * one, and goLive() swaps them only when that succeeded, so a failed load leaves the current scene
 * untouched.
 */
#include "engine/scene/Engine.h"

#include "engine/scene/Instantiator.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneLoad.h"
#include "engine/store/Store.h"

namespace eng {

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
    // Nothing is loaded yet, so the calling code keeps running in the old scene. A second request
    // before the switch replaces the first.
    pendingSync_ = std::make_unique<PendingSync>(PendingSync{*entry, buildIndex});
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name)
{
    const int index = sceneList_.indexOf(name);
    auto op = std::make_shared<AsyncLoad>();
    if (index < 0) {
        reportNotInList(name);
        // The caller still gets an operation, already finished and failed, so code that waits for
        // done does not wait forever.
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
    // Replacing a load still in flight runs its destructor, which joins the worker, so this can
    // wait for the earlier parse to end.
    asyncLoad_ = std::make_unique<SceneLoad>();
    asyncLoad_->entry = *entry;
    asyncLoad_->buildIndex = buildIndex;
    asyncLoad_->op = op;
    // The thread starts last because parse() reads `entry`. It gets its own copy of the path, and
    // the plain pointer stays good because ~SceneLoad joins before the members go. Without
    // threads, pollAsync() does the parsing.
    if (settings_.threadedLoads) {
        SceneLoad* load = asyncLoad_.get();
        const std::filesystem::path templatesDir = settings_.scenesDir / "templates";
        load->worker = std::thread([load, templatesDir] { load->parse(templatesDir); });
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
        // pendingSync_ was emptied by the move above, so a loadScene() made while loadNow() runs
        // is kept for the next call.
        asyncLoad_.reset();
        loadNow(request->entry, request->buildIndex);
        return;
    }
    if (asyncLoad_) {
        pollAsync();
    }
}

// Moves the load one stage further per call: wait for or do the parse, build a share of the
// objects, then wait for permission and go live.
void Engine::pollAsync()
{
    SceneLoad& load = *asyncLoad_;
    // parse() sets this flag after storing the result, so once it reads true the result is
    // complete.
    if (!load.parsed) {
        if (settings_.threadedLoads) {
            return;
        }
        load.parse(settings_.scenesDir / "templates");
    }
    if (load.worker.joinable()) {
        load.worker.join();
    }
    if (!load.result) {
        log_.error("load scene '" + load.entry.name + "' failed: " + load.result.error);
        load.op->done_ = true;
        load.op->failed_ = true;
        // `load` refers into asyncLoad_ and is gone after this, so the function must return at
        // once.
        asyncLoad_.reset();
        return;
    }
    if (!load.staged) {
        load.staged = std::make_unique<Scene>(*this, load.entry.name, load.buildIndex);
        std::vector<const ObjectDesc*> roots;
        // These pointers lead into the description that load.result holds, which keeps them good
        // over the many calls that building may take.
        for (const ObjectDesc& d : (*load.result.value)->roots) {
            roots.push_back(&d);
        }
        load.builder = std::make_unique<Instantiator>(*this, *load.staged, roots, nullptr);
    }
    const bool built = load.builder->step(settings_.objectsPerLoadFrame);
    // Building fills only the first 0.9: a builder at 0.5 shows 0.45. The full 1.0 is set when the
    // scene goes live.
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
    // Until activation is allowed, the finished scene stays staged and each later call ends here
    // again.
    if (!load.op->allowSceneActivation) {
        return;
    }
    // The operation and the scene are taken out before the reset destroys `load`. asyncLoad_ is
    // emptied before goLive(), so a new asynchronous load started from there is not thrown away.
    std::shared_ptr<AsyncLoad> op = load.op;
    std::unique_ptr<Scene> next = std::move(load.staged);
    asyncLoad_.reset();
    op->progress_ = 1.0f;
    op->done_ = true;
    goLive(std::move(next));
}

std::unique_ptr<Scene> Engine::buildScene(const SceneDesc& desc, const std::string& name, int buildIndex, std::string& error)
{
    auto next = std::make_unique<Scene>(*this, name, buildIndex);
    std::vector<const ObjectDesc*> roots;
    for (const ObjectDesc& d : desc.roots) {
        roots.push_back(&d);
    }
    Instantiator builder(*this, *next, roots, nullptr);
    // The largest size_t as budget lets a single step build everything.
    builder.step(static_cast<size_t>(-1));
    if (!builder.errors().empty()) {
        for (size_t i = 0; i < builder.errors().size(); ++i) {
            // Messages are joined by line breaks, with none before the first.
            error += (i ? "\n" : "") + builder.errors()[i];
        }
        return nullptr;
    }
    return next;
}

bool Engine::loadNow(const SceneEntry& entry, int buildIndex, bool nameFromFile)
{
    auto text = readTextFile(entry.file);
    if (!text) {
        log_.error("load scene '" + entry.name + "': scene file " + entry.file.string() + " cannot be read; the current scene stays");
        return false;
    }
    const Parsed<std::shared_ptr<const SceneDesc>> parsed = readScene(*text, entry.file.string(), settings_.scenesDir / "templates");
    if (!parsed) {
        log_.error("load scene '" + entry.name + "' failed: " + parsed.error + "; the current scene stays");
        return false;
    }
    const SceneDesc& desc = **parsed.value;
    // A name inside the file beats the entry's name. The index is then looked up again to match
    // it, and is -1 when the list has no such scene.
    const bool named = nameFromFile && !desc.name.empty();
    if (named) {
        buildIndex = sceneList_.indexOf(desc.name);
    }
    std::string error;
    std::unique_ptr<Scene> next = buildScene(desc, named ? desc.name : entry.name, buildIndex, error);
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
    // Older requests are dropped so that they cannot replace this scene later. That happens only
    // once the index has proved valid; a bad one leaves them waiting.
    cancelPendingLoads();
    return loadNow(*entry, buildIndex);
}

bool Engine::loadSceneFileNow(const std::filesystem::path& file)
{
    cancelPendingLoads();
    // For "levels/cave.json" the stem is "cave", which serves as the name unless the file gives
    // its own.
    return loadNow(SceneEntry{file.stem().string(), file}, sceneList_.indexOf(file.stem().string()), true);
}

void Engine::unloadCurrent()
{
    if (!scene_) {
        return;
    }
    for (auto& s : systems_) {
        s->sceneUnloading(*this, *scene_);
    }
    // Works on a copy because the callbacks below may make components, and growing the scene's own
    // list would break the loop.
    const std::vector<Component*> all = scene_->components();
    for (Component* c : all) {
        if (c->alive() && c->enableCalled_) {
            markEnabled(*c, false);
            guarded(*c, "onDisable", [c] { c->onDisable(); });
        }
    }
    // A second pass, so every onDisable has run before the first onDestroy and no component is
    // torn down while another is still enabled.
    for (Component* c : all) {
        if (c->alive() && c->awoken_) {
            guarded(*c, "onDestroy", [c] { c->onDestroy(); });
        }
    }
    // Routines and delayed calls are ended before scene_.reset() frees the objects of the old
    // scene.
    for (auto& r : routines_) {
        r->finished = true;
    }
    for (auto& i : invokes_) {
        i->cancelled = true;
    }
    sweepRoutines();
    pendingStarts_.clear();
    walkCopy();
    scene_.reset();
}

// The order matters: the old scene is fully unloaded before scene_ is replaced, and the systems
// hear of the new scene before its components wake.
void Engine::goLive(std::unique_ptr<Scene> next)
{
    unloadCurrent();
    scene_ = std::move(next);
    // Time left over from the old scene does not carry into the new one.
    physicsAccumulator_ = 0.0;
    store_->checkpointInBackground();
    for (auto& s : systems_) {
        s->sceneLoaded(*this, *scene_);
    }
    wake(*scene_);
}

} // namespace eng
