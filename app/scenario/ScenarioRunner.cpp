#include "app/scenario/ScenarioRunner.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneDesc.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/visual/Camera.h"
#include "engine/visual/TextMesh.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace scenario {

namespace {

// A script error: the file stops at this line.
struct ScriptError {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw ScriptError{message}; }

std::filesystem::path makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "scenario-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        fail("cannot make a temporary folder for the store");
    }
    return std::filesystem::path(buf.data());
}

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

bool asNumber(const Literal& l, double& out)
{
    if (const long long* i = std::get_if<long long>(&l)) {
        out = static_cast<double>(*i);
        return true;
    }
    if (const double* d = std::get_if<double>(&l)) {
        out = *d;
        return true;
    }
    return false;
}

// Where a designator leads: an object, and the very component a reference field held.
struct Target {
    eng::Object* object = nullptr;
    eng::Component* component = nullptr;
};

class Session {
public:
    Session(const RunnerSettings& settings, const std::filesystem::path& file, std::ostream& out, RunResult& result)
        : settings_(settings), file_(file), out_(out), result_(result)
    {
        eng::TypeRegistry::get().resetStatics();
        eng::EngineSettings es = eng::defaultEngineSettings();
        es.scenesDir = settings.scenesDir;
        if (settings.dataDir.empty()) {
            tempDir_ = makeTempDir();
            es.dataDir = tempDir_;
        } else {
            es.dataDir = settings.dataDir;
        }
        es.threadedLoads = false;
        es.echoLog = false;
        if (settings.configure) {
            settings.configure(es);
        }
        engine_ = std::make_unique<eng::Engine>(es);
        if (settings.installSystems) {
            settings.installSystems(*engine_);
        }
        if (settings.verbose) {
            engine_->log().setListener([this](const std::string& line) { out_ << "  log: " << line << "\n"; });
        }
    }

    ~Session()
    {
        engine_.reset();
        if (!tempDir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(tempDir_, ec);
        }
    }

    void runLine(const std::vector<Word>& words, int line)
    {
        line_ = line;
        const std::string& cmd = words[0].text;
        if (settings_.verbose) {
            out_ << file_.string() << ":" << line << ": " << joined(words, 0, words.size()) << "\n";
        }
        if (cmd == "store") {
            storeCommand(words);
        } else if (cmd == "boot") {
            need(words, 1);
            if (!engine_->loadSceneNow(0)) {
                fail("boot: the first scene of the scene list did not load");
            }
        } else if (cmd == "scene") {
            need(words, 2);
            if (!engine_->loadSceneNow(words[1].text)) {
                fail("scene " + words[1].text + ": the scene did not load (see the log)" + lastLogLine());
            }
        } else if (cmd == "scene-file") {
            need(words, 2);
            const auto path = file_.parent_path() / words[1].text;
            if (!std::filesystem::exists(path)) {
                fail("scene-file: no file " + path.string());
            }
            if (!engine_->loadSceneFileNow(path)) {
                fail("scene-file " + path.string() + ": the scene did not load" + lastLogLine());
            }
        } else if (cmd == "frames") {
            if (words.size() < 2 || words.size() > 3) {
                fail("usage: frames N [DT]");
            }
            const long long n = integer(words[1]);
            if (words.size() == 3) {
                dt_ = static_cast<float>(number(words[2]));
            }
            for (long long i = 0; i < n; ++i) {
                engine_->frame(dt_);
            }
        } else if (cmd == "seconds") {
            need(words, 2);
            const double s = number(words[1]);
            double passed = 0.0;
            while (passed < s - 1e-9) {
                engine_->frame(dt_);
                passed += dt_;
            }
        } else if (cmd == "click") {
            need(words, 2);
            Target t = object(words[1].text);
            if (!t.object->activeInHierarchy()) {
                fail("click: " + words[1].text + " is not active in the hierarchy");
            }
            auto* button = t.object->getComponent<eng::Button>();
            if (!button) {
                fail("click: " + words[1].text + " has no button");
            }
            button->click();
        } else if (cmd == "call") {
            if (words.size() < 3 || words.size() > 4) {
                fail("usage: call COMP OP [ARG]");
            }
            eng::Component* c = component(words[1].text);
            if (!c->type().operation(words[2].text)) {
                fail("call: " + c->typeName() + " has no operation '" + words[2].text + "'");
            }
            eng::Value arg;
            if (words.size() == 4) {
                arg = toEngineValue(parseLiteral(words[3]));
            }
            engine_->callOperation(*c, words[2].text, arg);
        } else if (cmd == "set") {
            need(words, 3);
            setField(words[1].text, words[2]);
        } else if (cmd == "timescale") {
            need(words, 2);
            engine_->setTimeScale(static_cast<float>(number(words[1])));
        } else if (cmd == "key") {
            need(words, 3);
            auto key = eng::keyFromName(words[2].text);
            if (!key) {
                fail("key: unknown key name '" + words[2].text + "'");
            }
            input().setKey(*key, upDown(words[1].text, "key"));
        } else if (cmd == "axis") {
            need(words, 3);
            input().setTouchAxis(words[1].text, static_cast<float>(number(words[2])));
        } else if (cmd == "device-axis") {
            need(words, 3);
            input().setDeviceAxis(words[1].text, static_cast<float>(number(words[2])));
        } else if (cmd == "button") {
            need(words, 3);
            input().setTouchButton(words[2].text, upDown(words[1].text, "button"));
        } else if (cmd == "tilt") {
            need(words, 2);
            input().setAcceleration(static_cast<float>(number(words[1])));
        } else if (cmd == "pointer") {
            pointerCommand(words);
        } else if (cmd == "enter" || cmd == "stay" || cmd == "exit" || cmd == "hit") {
            need(words, 3);
            contactCommand(cmd, object(words[1].text).object, object(words[2].text).object);
        } else if (cmd == "place") {
            need(words, 3);
            Target t = object(words[1].text);
            const Literal v = parseLiteral(words[2]);
            const eng::Vec3* p = std::get_if<eng::Vec3>(&v);
            if (!p) {
                fail("place: expected a position x,y,z");
            }
            t.object->setPosition(*p);
        } else if (cmd == "expect") {
            expectCommand(words);
        } else if (cmd == "print") {
            if (words.size() < 2) {
                fail("usage: print QUERY");
            }
            size_t end = 1;
            const Literal v = query(words, end);
            if (end != words.size()) {
                fail("print: unexpected words after the query");
            }
            out_ << joined(words, 1, end) << " = " << literalToString(v) << "\n";
        } else if (cmd == "screenshot") {
            need(words, 2);
            if (!settings_.screenshot) {
                fail("screenshot: this build has no renderer");
            }
            std::string error;
            if (!settings_.screenshot(*engine_, file_.parent_path() / words[1].text, error)) {
                fail("screenshot: " + error);
            }
        } else {
            fail("unknown command '" + cmd + "'");
        }
    }

private:
    std::string lastLogLine() const
    {
        const auto& lines = engine_->log().lines();
        return lines.empty() ? std::string() : ": " + lines.back();
    }

    static std::string joined(const std::vector<Word>& words, size_t from, size_t to)
    {
        std::string s;
        for (size_t i = from; i < to && i < words.size(); ++i) {
            if (i > from) {
                s += " ";
            }
            if (words[i].quoted) {
                std::string q = "\"";
                for (char c : words[i].text) {
                    if (c == '"' || c == '\\') {
                        q += '\\';
                    }
                    q += c;
                }
                s += q + "\"";
            } else {
                s += words[i].text;
            }
        }
        return s;
    }

    static void need(const std::vector<Word>& words, size_t count)
    {
        if (words.size() != count) {
            fail("'" + words[0].text + "' takes " + std::to_string(count - 1) + " argument(s)");
        }
    }

    static bool upDown(const std::string& w, const char* cmd)
    {
        if (w == "down") {
            return true;
        }
        if (w == "up") {
            return false;
        }
        fail(std::string(cmd) + ": expected down or up, got '" + w + "'");
    }

    static double number(const Word& w)
    {
        double d;
        if (w.quoted || !asNumber(parseLiteral(w), d)) {
            fail("expected a number, got '" + w.text + "'");
        }
        return d;
    }

    static long long integer(const Word& w)
    {
        const Literal l = parseLiteral(w);
        const long long* i = std::get_if<long long>(&l);
        if (w.quoted || !i || *i < 0) {
            fail("expected a whole number, got '" + w.text + "'");
        }
        return *i;
    }

    eng::Input& input() { return engine_->system<eng::Input>(); }

    // ---- designators ----

    static bool splitIndex(const std::string& s, std::string& base, long long& index)
    {
        index = -1;
        base = s;
        if (s.size() > 3 && s.back() == ']') {
            const size_t open = s.rfind('[');
            if (open == std::string::npos) {
                return false;
            }
            const std::string digits = s.substr(open + 1, s.size() - open - 2);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
                return false;
            }
            index = std::stoll(digits);
            base = s.substr(0, open);
        }
        return true;
    }

    eng::Component* firstComponent(const std::string& typeName, const std::string& designator) const
    {
        if (!eng::TypeRegistry::get().find(typeName)) {
            fail("'" + typeName + "' in '" + designator + "' is not a component type");
        }
        for (eng::Component* c : engine_->scene().components()) {
            if (c->alive() && c->typeName() == typeName) {
                return c;
            }
        }
        fail("no " + typeName + " in the scene (" + designator + ")");
    }

    Target object(const std::string& d) const
    {
        if (d.empty()) {
            fail("empty object designator");
        }
        if (d[0] == '/') {
            eng::Object* o = engine_->scene().findByPath(d);
            if (!o) {
                fail("no object at path " + d);
            }
            return {o, nullptr};
        }
        if (d[0] == '@') {
            return {&firstComponent(d.substr(1), d)->object(), nullptr};
        }
        if (d.rfind("tag:", 0) == 0) {
            std::string tag;
            long long k;
            if (!splitIndex(d.substr(4), tag, k)) {
                fail("bad designator " + d);
            }
            long long seen = 0;
            const long long want = k < 0 ? 0 : k;
            eng::Object* found = nullptr;
            engine_->scene().visit([&](eng::Object& o) {
                if (o.tag() == tag && seen++ == want) {
                    found = &o;
                    return false;
                }
                return true;
            });
            if (!found) {
                fail("no object number " + std::to_string(want) + " with tag " + tag);
            }
            return {found, nullptr};
        }
        const size_t dot = d.find('.');
        if (dot != std::string::npos && eng::TypeRegistry::get().find(d.substr(0, dot))) {
            eng::Component* owner = firstComponent(d.substr(0, dot), d);
            std::string fieldName;
            long long k;
            if (!splitIndex(d.substr(dot + 1), fieldName, k)) {
                fail("bad designator " + d);
            }
            const eng::FieldInfo* f = owner->type().field(fieldName);
            if (!f) {
                fail(owner->typeName() + " has no field '" + fieldName + "'");
            }
            if (f->kind != eng::FieldKind::ObjectRef && f->kind != eng::FieldKind::ComponentRef) {
                fail(owner->typeName() + "." + fieldName + " is not a reference");
            }
            eng::Value v;
            if (f->isList) {
                if (k < 0 || static_cast<size_t>(k) >= f->size(*owner)) {
                    fail(d + ": no entry " + std::to_string(k));
                }
                v = f->getAt(*owner, static_cast<size_t>(k));
            } else {
                if (k >= 0) {
                    fail(d + ": the field is not a list");
                }
                v = f->get(*owner);
            }
            const eng::Handle<eng::Object>* h = std::get_if<eng::Handle<eng::Object>>(&v);
            if (!h || !*h) {
                fail(d + " is empty");
            }
            Target t{h->get(), nullptr};
            if (f->kind == eng::FieldKind::ComponentRef) {
                t.component = f->heldComponent(*owner, static_cast<size_t>(k < 0 ? 0 : k));
            }
            return t;
        }
        std::vector<eng::Object*> matches;
        engine_->scene().visit([&](eng::Object& o) {
            if (o.name() == d) {
                matches.push_back(&o);
            }
            return true;
        });
        if (matches.empty()) {
            fail("no object named " + d);
        }
        if (matches.size() > 1) {
            fail(std::to_string(matches.size()) + " objects are named " + d + "; use a path");
        }
        return {matches.front(), nullptr};
    }

    eng::Component* component(const std::string& d) const
    {
        const size_t at = d.find('@');
        if (at == std::string::npos) {
            return firstComponent(d, d);
        }
        const std::string typeName = d.substr(0, at);
        if (!eng::TypeRegistry::get().find(typeName)) {
            fail("'" + typeName + "' is not a component type");
        }
        Target t = object(d.substr(at + 1));
        if (t.component && t.component->typeName() == typeName) {
            return t.component;
        }
        eng::Component* c = t.object->getComponent(typeName);
        if (!c) {
            fail(t.object->path() + " has no " + typeName);
        }
        return c;
    }

    template <class T>
    T* serviceComponent(const std::string& d, const char* what) const
    {
        Target t = object(d);
        if (auto* c = dynamic_cast<T*>(t.component)) {
            return c;
        }
        T* c = t.object->getComponent<T>();
        if (!c) {
            fail(t.object->path() + " has no " + what);
        }
        return c;
    }

    // "COMP.FIELD" or "COMP.FIELD[k]": the component, the field, the index (-1 for none).
    void fieldDesignator(const std::string& d, eng::Component*& c, const eng::FieldInfo*& f, long long& k) const
    {
        std::string base;
        if (!splitIndex(d, base, k)) {
            fail("bad field designator " + d);
        }
        const size_t dot = base.rfind('.');
        if (dot == std::string::npos) {
            fail("expected COMP.FIELD, got " + d);
        }
        c = component(base.substr(0, dot));
        f = c->type().field(base.substr(dot + 1));
        if (!f) {
            fail(c->typeName() + " has no field '" + base.substr(dot + 1) + "'");
        }
        if (k >= 0 && !f->isList) {
            fail(d + ": the field is not a list");
        }
        if (k < 0 && f->isList) {
            fail(d + ": the field is a list; name an entry with [k]");
        }
        if (k >= 0 && static_cast<size_t>(k) >= f->size(*c)) {
            fail(d + ": no entry " + std::to_string(k) + " (the list has " + std::to_string(f->size(*c)) + ")");
        }
    }

    eng::Value toEngineValue(const Literal& l) const
    {
        struct Visitor {
            eng::Value operator()(None) const { return {}; }
            eng::Value operator()(Absent) const { return {}; }
            eng::Value operator()(bool b) const { return b; }
            eng::Value operator()(long long i) const { return static_cast<int>(i); }
            eng::Value operator()(double d) const { return d; }
            eng::Value operator()(const std::string& s) const { return s; }
            eng::Value operator()(const eng::Vec3& v) const { return v; }
        };
        return std::visit(Visitor{}, l);
    }

    void setField(const std::string& d, const Word& valueWord)
    {
        eng::Component* c;
        const eng::FieldInfo* f;
        long long k;
        fieldDesignator(d, c, f, k);
        const Literal l = parseLiteral(valueWord);
        eng::Value v;
        if ((f->kind == eng::FieldKind::ObjectRef || f->kind == eng::FieldKind::ComponentRef) &&
            !std::holds_alternative<None>(l)) {
            v = eng::Handle<eng::Object>(object(valueWord.text).object);
        } else if (f->kind == eng::FieldKind::Float || f->kind == eng::FieldKind::Int) {
            double n;
            if (!asNumber(l, n)) {
                fail("set " + d + ": expected a number, got '" + valueWord.text + "'");
            }
            v = f->kind == eng::FieldKind::Int ? eng::Value(static_cast<int>(n)) : eng::Value(n);
            if (f->kind == eng::FieldKind::Int && std::floor(n) != n) {
                fail("set " + d + ": expected a whole number, got '" + valueWord.text + "'");
            }
        } else if (f->kind == eng::FieldKind::String || f->kind == eng::FieldKind::Asset) {
            v = std::holds_alternative<None>(l) && f->kind == eng::FieldKind::Asset ? eng::Value() : eng::Value(valueWord.text);
        } else {
            v = toEngineValue(l);
        }
        const bool ok = k >= 0 ? f->setAt(*c, static_cast<size_t>(k), v) : f->set(*c, v);
        if (!ok) {
            fail("set " + d + ": '" + valueWord.text + "' does not fit a field of type " + f->typeName);
        }
    }

    void storeCommand(const std::vector<Word>& words)
    {
        if (words.size() == 2 && words[1].text == "clear") {
            engine_->store().deleteAll();
            return;
        }
        if (words.size() == 5 && words[1].text == "set") {
            const std::string& key = words[2].text;
            if (words[3].text == "int") {
                const Literal l = parseLiteral(words[4]);
                const long long* i = std::get_if<long long>(&l);
                if (!i) {
                    fail("store set: expected a whole number, got '" + words[4].text + "'");
                }
                engine_->store().setInt(key, static_cast<int>(*i));
                return;
            }
            if (words[3].text == "float") {
                engine_->store().setFloat(key, static_cast<float>(number(words[4])));
                return;
            }
        }
        fail("usage: store clear | store set KEY int N | store set KEY float X");
    }

    void pointerCommand(const std::vector<Word>& words)
    {
        need(words, 5);
        eng::PointerEventData e;
        const std::string& kind = words[1].text;
        if (kind == "down") {
            e.kind = eng::PointerEventData::Kind::PointerDown;
        } else if (kind == "drag") {
            e.kind = eng::PointerEventData::Kind::Drag;
        } else if (kind == "up") {
            e.kind = eng::PointerEventData::Kind::PointerUp;
        } else {
            fail("pointer: expected down, drag or up, got '" + kind + "'");
        }
        Target t = object(words[2].text);
        e.position = eng::Vec2(static_cast<float>(number(words[3])), static_cast<float>(number(words[4])));
        engine_->system<eng::UiSystem>().deliver(*t.object, e);
    }

    void contactCommand(const std::string& cmd, eng::Object* a, eng::Object* b)
    {
        if (!a->activeInHierarchy() || !b->activeInHierarchy()) {
            return;
        }
        auto* ca = a->getComponent<eng::Collider>();
        auto* cb = b->getComponent<eng::Collider>();
        if (!ca || !cb) {
            fail(cmd + ": both objects need a collider (" + a->path() + ", " + b->path() + ")");
        }
        if (cmd == "hit") {
            eng::deliverCollision(*ca, *cb);
            return;
        }
        const eng::TriggerPhase phase = cmd == "enter" ? eng::TriggerPhase::Enter
                                        : cmd == "stay" ? eng::TriggerPhase::Stay
                                                        : eng::TriggerPhase::Exit;
        eng::deliverTrigger(phase, *ca, *cb);
    }

    // ---- queries ----

    Literal query(const std::vector<Word>& w, size_t& i) const
    {
        if (i >= w.size()) {
            fail("expected a query");
        }
        const std::string q = w[i++].text;
        auto arg = [&]() -> const Word& {
            if (i >= w.size()) {
                fail("query '" + q + "' needs more words");
            }
            return w[i++];
        };
        if (q == "store") {
            auto v = engine_->store().read(arg().text);
            if (!v) {
                return Absent{};
            }
            if (const int* n = std::get_if<int>(&*v)) {
                return static_cast<long long>(*n);
            }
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
            return fromValue(k >= 0 ? f->getAt(*c, static_cast<size_t>(k)) : f->get(*c));
        }
        if (q == "static") {
            const std::string d = arg().text;
            const size_t dot = d.find('.');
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
        if (q == "distance") {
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
            return clip.empty() ? Literal(None{}) : Literal(clip.name);
        }
        if (q == "plays") {
            return static_cast<long long>(serviceComponent<eng::AudioSource>(arg().text, "audio source")->playCount());
        }
        if (q == "anim") {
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
                all += line + "\n";
            }
            return all;
        }
        if (q == "log-count") {
            const std::string text = arg().text;
            long long n = 0;
            for (const auto& line : engine_->log().lines()) {
                n += line == text;
            }
            return n;
        }
        if (q == "url") {
            const std::string& url = engine_->application().lastUrl;
            return url.empty() ? Literal(None{}) : Literal(url);
        }
        if (q == "quit") {
            return engine_->application().quitRequested;
        }
        if (q == "fov") {
            eng::Camera* cam = eng::Camera::main();
            if (!cam) {
                fail("fov: the scene has no main camera");
            }
            return static_cast<double>(cam->fieldOfView);
        }
        fail("unknown query '" + q + "'");
    }

    static bool compare(const Literal& actual, const std::string& op, const Literal& expected, double tolerance)
    {
        double a = 0.0;
        double e = 0.0;
        const bool numbers = asNumber(actual, a) && asNumber(expected, e);
        if (op == "contains" || op == "lacks") {
            const std::string hay = literalToString(actual);
            const std::string needle = literalToString(expected);
            const bool has = hay.find(needle) != std::string::npos;
            return op == "contains" ? has : !has;
        }
        if (op == "~") {
            if (numbers) {
                return std::abs(a - e) <= tolerance;
            }
            const auto* va = std::get_if<eng::Vec3>(&actual);
            const auto* ve = std::get_if<eng::Vec3>(&expected);
            if (va && ve) {
                return std::abs(va->x - ve->x) <= tolerance && std::abs(va->y - ve->y) <= tolerance &&
                       std::abs(va->z - ve->z) <= tolerance;
            }
            return false;
        }
        if (numbers) {
            if (op == "==") return a == e;
            if (op == "!=") return a != e;
            if (op == "<") return a < e;
            if (op == "<=") return a <= e;
            if (op == ">") return a > e;
            if (op == ">=") return a >= e;
        }
        if (op == "==" || op == "!=") {
            bool same;
            const auto* va = std::get_if<eng::Vec3>(&actual);
            const auto* ve = std::get_if<eng::Vec3>(&expected);
            if (va && ve) {
                same = *va == *ve;
            } else if (actual.index() == expected.index()) {
                same = actual == expected;
            } else {
                same = false;
            }
            return op == "==" ? same : !same;
        }
        return false;
    }

    void expectCommand(const std::vector<Word>& words)
    {
        size_t i = 1;
        const Literal actual = query(words, i);
        const size_t queryEnd = i;
        if (i >= words.size()) {
            fail("expect: missing operator");
        }
        const std::string op = words[i++].text;
        static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "~", "contains", "lacks"};
        bool known = false;
        for (const char* o : ops) {
            known = known || op == o;
        }
        if (!known) {
            fail("expect: unknown operator '" + op + "'");
        }
        if (i >= words.size()) {
            fail("expect: missing value");
        }
        const Word valueWord = words[i++];
        double tolerance = 0.001;
        if (i < words.size()) {
            if (op != "~" || words[i].text != "within" || i + 2 != words.size()) {
                fail("expect: unexpected words after the value");
            }
            tolerance = number(words[i + 1]);
            i += 2;
        }
        Literal expected = parseLiteral(valueWord);
        // Text queries compare with the value's text as written ("expect text X == 42").
        if (std::holds_alternative<std::string>(actual) && !std::holds_alternative<None>(expected) &&
            !std::holds_alternative<Absent>(expected)) {
            expected = valueWord.text;
        }
        if (compare(actual, op, expected, tolerance)) {
            ++result_.passed;
            return;
        }
        ++result_.failed;
        out_ << "FAIL " << file_.string() << ":" << line_ << ": " << joined(words, 1, queryEnd) << ": expected " << op << " "
             << joined(words, queryEnd + 1, words.size()) << ", got " << literalToString(actual) << "\n";
    }

    const RunnerSettings& settings_;
    std::filesystem::path file_;
    std::ostream& out_;
    RunResult& result_;
    std::filesystem::path tempDir_;
    std::unique_ptr<eng::Engine> engine_;
    float dt_ = 1.0f / 60.0f;
    int line_ = 0;
};

} // namespace

ScenarioRunner::ScenarioRunner(RunnerSettings settings, std::ostream& out) : settings_(std::move(settings)), out_(out) {}

RunResult ScenarioRunner::run(const std::vector<std::filesystem::path>& files)
{
    RunResult result;
    for (const auto& file : files) {
        runFile(file, result);
    }
    out_ << result.passed << " passed, " << result.failed << " failed\n";
    return result;
}

void ScenarioRunner::runFile(const std::filesystem::path& file, RunResult& result)
{
    auto text = eng::readTextFile(file);
    if (!text) {
        out_ << "ERROR " << file.string() << ":0: cannot read the scenario file\n";
        result.scriptError = true;
        return;
    }
    int lineNumber = 0;
    try {
        Session session(settings_, file, out_, result);
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            ++lineNumber;
            std::string error;
            auto words = splitWords(line, error);
            if (!words) {
                throw ScriptError{error};
            }
            if (words->empty()) {
                continue;
            }
            session.runLine(*words, lineNumber);
        }
    } catch (const ScriptError& e) {
        out_ << "ERROR " << file.string() << ":" << lineNumber << ": " << e.message << "\n";
        result.scriptError = true;
    } catch (const std::exception& e) {
        out_ << "ERROR " << file.string() << ":" << lineNumber << ": " << e.what() << "\n";
        result.scriptError = true;
    }
}

} // namespace scenario
