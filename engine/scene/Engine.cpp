/*
 * Sets up and tears down the engine and serves random numbers, operations called by name,
 * templates and copies of them. Each engine becomes the current one when made and restores its
 * predecessor when destroyed, so nested engines must end in reverse order. Operations run through
 * guarded, which logs their exceptions. instantiate and applicationPaused hold handles across the
 * calls they make, because those calls may destroy what is still to be visited.
 */
#include "engine/scene/Engine.h"

#include "engine/scene/Instantiator.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneLoad.h"
#include "engine/store/Store.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace eng {

namespace {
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
    lastUrl = url;
    if (urlOpener) {
        urlOpener(url);
    }
}

// The seed is read from settings_, which is declared before random_ and so already filled; the
// parameter has been moved from by then.
Engine::Engine(EngineSettings settings) : settings_(std::move(settings)), random_(settings_.randomSeed)
{
    previous_ = gCurrent;
    gCurrent = this;
    log_.setEcho(settings_.echoLog);
    clock_.fixedDeltaTime = settings_.fixedDeltaTime;
    clock_.maximumDeltaTime = settings_.maximumDeltaTime;
    application_.packageIdentifier = settings_.packageIdentifier;
    store_ = std::make_unique<Store>(
        Store::dataDir(settings_.dataDir, Store::DataPlace{settings_.dataFolderName, settings_.dataDirVariable}), log_);
    sceneList_.load(settings_.scenesDir, log_);
    // An unnamed scene with build index -1 exists from the start, so scene() and createObject work
    // before a load.
    scene_ = std::make_unique<Scene>(*this, "", -1);
    scene_->live_ = true;
}

Engine::~Engine()
{
    asyncLoad_.reset();
    unloadCurrent();
    systems_.clear();
    // The store goes after the scene and the systems, so this commit also covers what they write
    // while being torn down.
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

// A negative scale becomes 0.
void Engine::setTimeScale(float scale) { clock_.timeScale = std::max(0.0f, scale); }

int Engine::randomRange(int minInclusive, int maxExclusive)
{
    // An empty or reversed range gives its lower bound without using up a draw.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // A 32-bit draw scaled by a multiplication, the draws that would favour some results drawn again:
    // the same numbers from every standard library (libstdc++'s uniform_int_distribution).
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // The upper 32 bits of the product are the offset from the minimum. For 1 to 7 the span is 6:
    // a draw of 3000000000 gives 18000000000, whose upper half is 4, so the result is 5.
    std::uint64_t product = std::uint64_t{random_()} * span;
    if (static_cast<std::uint32_t>(product) < span) {
        // This is 2^32 modulo span in 32-bit arithmetic: 4 for a span of 6, so lower halves 0 to 3
        // are drawn again. It is below span, which lets the outer test skip the division.
        const std::uint32_t threshold = (0u - span) % span;
        while (static_cast<std::uint32_t>(product) < threshold) {
            product = std::uint64_t{random_()} * span;
        }
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

// ---- operations and errors ----

bool Engine::callOperation(Component& component, const std::string& operation, const Value& argument,
                           const PointerEventData& event)
{
    const OperationInfo* op = component.type().operation(operation);
    if (!op) {
        log_.error(component.typeName() + " on " + component.object().path() + ": no operation '" + operation + "'");
        return false;
    }
    // True means the operation was found, not that it finished without an error.
    guarded(component, operation.c_str(), [&] { op->call(component, argument, event); });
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
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        return it->second;
    }
    Parsed<ObjectDesc> parsed = parseTemplate(name, settings_.scenesDir / "templates");
    if (!parsed) {
        log_.error(parsed.error);
        // A failure is not kept in templates_, so the next request parses the file again.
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
    scene_->live_ = false;
    Instantiator builder(*this, *scene_, {prefab.desc.get()}, parent);
    builder.step(static_cast<size_t>(-1));
    scene_->live_ = true;
    for (const std::string& e : builder.errors()) {
        log_.error(e);
    }
    if (builder.createdRoots().empty()) {
        return nullptr;
    }
    Object* root = builder.createdRoots().front();
    // The root is placed before any component is activated, so code run by the activation finds
    // the copy in position.
    root->setPosition(position);
    root->setRotation(rotation);
    std::vector<Handle<Object>> order;
    std::function<void(Object&)> collect = [&](Object& o) {
        order.emplace_back(&o);
        for (Object* c : o.children()) {
            collect(*c);
        }
    };
    // Parents come before their children: A with children B and C, and D under B, gives A, B, D,
    // C.
    collect(*root);
    for (const Handle<Object>& h : order) {
        if (Object* o = h.get(); o && o->activeInHierarchy()) {
            activateComponents(*o);
        }
    }
    return root;
}

void Engine::applicationPaused(bool paused)
{
    std::vector<Handle<Component>> listeners;
    for (Component* c : scene_->components()) {
        if (c->isActiveAndEnabled() && c->type().operation("OnApplicationPause")) {
            listeners.emplace_back(c);
        }
    }
    for (const Handle<Component>& h : listeners) {
        // A destroyed listener is skipped, but one disabled by an earlier listener is still
        // called.
        if (Component* c = h.get()) {
            callOperation(*c, "OnApplicationPause", paused ? 1 : 0);
        }
    }
}

} // namespace eng
