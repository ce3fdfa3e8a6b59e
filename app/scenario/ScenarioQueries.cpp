/*
 * Reads one value from the running engine for the expect and print commands and returns it as a
 * literal that can be compared or printed. query takes the query's name at position i, then as
 * many argument words as that query needs, and leaves i just after them so the caller knows where
 * the rest of the line begins. Names are resolved by the designator methods, and values read
 * through type information pass through fromValue. Reading does not advance the engine by a frame.
 */
#include "app/scenario/ScenarioSession.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/visual/Camera.h"
#include "engine/visual/LensFlare.h"
#include "engine/visual/ParticleSystem.h"
#include "engine/visual/TextMesh.h"

#include <algorithm>

namespace scenario {

namespace {

// Maps engine values to the kinds that literals use: an int widens to long long, a rotation
// becomes text, and a reference becomes its object's path, or none when it is empty.
Literal fromValue(const eng::Value& v)
{
    struct Visitor {
        Literal operator()(std::monostate) const { return None{}; }
        Literal operator()(bool b) const { return b; }
        Literal operator()(int i) const { return static_cast<long long>(i); }
        Literal operator()(double d) const { return d; }
        Literal operator()(const std::string& s) const { return s; }
        Literal operator()(const eng::Vec3& p) const { return p; }
        Literal operator()(const eng::Quat& q) const { return eng::valueToString(q); }
        Literal operator()(const eng::Handle<eng::Object>& h) const { return h ? Literal(h->path()) : Literal(None{}); }
    };
    return std::visit(Visitor{}, v);
}

} // namespace

Literal Session::query(const std::vector<Word>& w, size_t& i) const
{
    if (i >= w.size()) {
        fail("expected a query");
    }
    const std::string q = w[i++].text;
    // Each call consumes one word, so "distance A B" moves i forward by three in all, counting the
    // query's name.
    auto arg = [&]() -> const Word& {
        if (i >= w.size()) {
            fail("query '" + q + "' needs more words");
        }
        return w[i++];
    };
    if (q == "store") {
        auto v = engine_->store().read(arg().text);
        // A missing key gives Absent, which is a different kind from none and from a stored 0.
        if (!v) {
            return Absent{};
        }
        if (const int* n = std::get_if<int>(&*v)) {
            return static_cast<long long>(*n);
        }
        // A stored float keeps its rounding when widened: 0.3 reads back as about 0.300000012, so
        // "== 0.3" fails while "~ 0.3" holds with the default tolerance of 0.001.
        return static_cast<double>(std::get<float>(*v));
    }
    if (q == "active") {
        return object(arg().text).object->activeInHierarchy();
    }
    if (q == "self-active") {
        return object(arg().text).object->activeSelf();
    }
    if (q == "enabled") {
        return component(arg().text)->enabled();
    }
    if (q == "text") {
        Target t = object(arg().text);
        // If the designator followed a reference to a label, that label wins over the first one on
        // its object. The cast gives null for a null component, so the other forms fall through to
        // the searches below.
        if (auto* label = dynamic_cast<eng::Text*>(t.component)) {
            return label->text;
        }
        if (auto* label = t.object->getComponent<eng::Text>()) {
            return label->text;
        }
        if (auto* mesh = t.object->getComponent<eng::TextMesh>()) {
            return mesh->text;
        }
        fail(t.object->path() + " has no text label");
    }
    if (q == "field") {
        eng::Component* c;
        const eng::FieldInfo* f;
        long long k;
        fieldDesignator(arg().text, c, f, k);
        // fieldDesignator has already checked the index, so the entry can be read directly.
        return fromValue(k >= 0 ? f->getAt(*c, static_cast<size_t>(k)) : f->get(*c));
    }
    if (q == "static") {
        const std::string d = arg().text;
        const size_t dot = d.find('.');
        // Only the type is needed, so the value can be read with no such component in the scene. A
        // missing dot, an unknown type and an unknown name all end in the same message.
        const eng::ComponentType* type = dot == std::string::npos ? nullptr : eng::TypeRegistry::get().find(d.substr(0, dot));
        const eng::StaticInfo* s = type ? type->staticValue(d.substr(dot + 1)) : nullptr;
        if (!s) {
            fail("no class-wide value " + d);
        }
        return fromValue(s->get());
    }
    if (q == "scene") {
        return engine_->sceneName();
    }
    if (q == "timescale") {
        return static_cast<double>(engine_->timeScale());
    }
    if (q == "volume") {
        return static_cast<double>(engine_->system<eng::AudioSystem>().volume());
    }
    if (q == "position") {
        return object(arg().text).object->position();
    }
    if (q == "euler") {
        return object(arg().text).object->eulerAngles();
    }
    if (q == "local-euler") {
        return object(arg().text).object->localEulerAngles();
    }
    if (q == "up") {
        return object(arg().text).object->up();
    }
    if (q == "forward") {
        return object(arg().text).object->forward();
    }
    if (q == "tag") {
        return object(arg().text).object->tag();
    }
    if (q == "parent") {
        const eng::Object* parent = object(arg().text).object->parent();
        return parent ? Literal(parent->path()) : Literal(None{});
    }
    if (q == "index") {
        const eng::Object* o = object(arg().text).object;
        // An object without a parent is counted among the scene's roots. The result starts at 0.
        const std::vector<eng::Object*>& siblings = o->parent() ? o->parent()->children() : o->scene().roots();
        return static_cast<long long>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
    }
    if (q == "emitting") {
        Target t = object(arg().text);
        // A particle system decides the answer whenever there is one, even if it is stopped; the
        // lens flare is looked at only without it.
        if (const auto* particles = t.object->getComponent<eng::ParticleSystem>()) {
            return particles->isActiveAndEnabled() && particles->isPlaying();
        }
        if (const auto* flare = t.object->getComponent<eng::LensFlare>()) {
            return flare->isActiveAndEnabled();
        }
        fail(t.object->path() + " has no particle system or lens flare");
    }
    if (q == "speed") {
        return static_cast<double>(serviceComponent<eng::VehicleController>(arg().text, "vehicle controller")->forwardSpeed());
    }
    if (q == "distance") {
        // Kept as two statements because arg() moves i and C++ does not fix the order in which the
        // arguments of one call are evaluated.
        const eng::Vec3 a = object(arg().text).object->position();
        const eng::Vec3 b = object(arg().text).object->position();
        return static_cast<double>(glm::distance(a, b));
    }
    if (q == "children") {
        return static_cast<long long>(object(arg().text).object->childCount());
    }
    if (q == "fill") {
        return static_cast<double>(serviceComponent<eng::Image>(arg().text, "image")->fillAmount);
    }
    if (q == "slider") {
        return static_cast<double>(serviceComponent<eng::Slider>(arg().text, "slider")->value);
    }
    if (q == "playing") {
        return serviceComponent<eng::AudioSource>(arg().text, "audio source")->isPlaying();
    }
    if (q == "clip") {
        const auto& clip = serviceComponent<eng::AudioSource>(arg().text, "audio source")->clip;
        // A source without a clip gives none, so a scenario can tell it from one with a named
        // clip.
        return clip.empty() ? Literal(None{}) : Literal(clip.name);
    }
    if (q == "plays") {
        return static_cast<long long>(serviceComponent<eng::AudioSource>(arg().text, "audio source")->playCount());
    }
    if (q == "anim") {
        // The first word must be consumed before the parameter name, so the animator is resolved
        // in its own statement.
        auto* animator = serviceComponent<eng::Animator>(arg().text, "animator");
        return fromValue(animator->parameter(arg().text));
    }
    if (q == "kinematic") {
        return serviceComponent<eng::Rigidbody>(arg().text, "rigid body")->isKinematic();
    }
    if (q == "velocity") {
        return serviceComponent<eng::Rigidbody>(arg().text, "rigid body")->velocity();
    }
    if (q == "log") {
        std::string all;
        for (const auto& line : engine_->log().lines()) {
            // Joins the whole log into one text with a newline after every line, which suits
            // contains and lacks; an == test would have to match all of it.
            all += line + "\n";
        }
        return all;
    }
    if (q == "log-count") {
        const std::string text = arg().text;
        long long n = 0;
        for (const auto& line : engine_->log().lines()) {
            // Adds 1 for each line equal to the whole text, so a line that merely contains it is
            // not counted.
            n += line == text;
        }
        return n;
    }
    if (q == "url") {
        const std::string& url = engine_->application().lastUrl;
        // An empty address is reported as none.
        return url.empty() ? Literal(None{}) : Literal(url);
    }
    if (q == "quit") {
        return engine_->application().quitRequested;
    }
    if (q == "fov") {
        eng::Camera* cam = eng::Camera::main();
        // A scene may lack a main camera, so the pointer is tested before the field of view is
        // read.
        if (!cam) {
            fail("fov: the scene has no main camera");
        }
        return static_cast<double>(cam->fieldOfView);
    }
    // Reached only when no name above matched. The function returns no value here and so depends
    // on fail not returning.
    fail("unknown query '" + q + "'");
}

} // namespace scenario
