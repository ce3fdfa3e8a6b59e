/*
 * Turns the names written in scenarios into live objects, components and fields. fieldDesignator
 * relies on component, which relies on object for the part after "@", and object in turn uses
 * firstComponent and splitIndex, so one name can nest several lookups. Lookups that find nothing
 * end in fail, which lets callers use the returned pointers without a null check. splitIndex is
 * the exception and reports a bad form by returning false.
 */
#include "app/scenario/ScenarioSession.h"

#include "engine/scene/SceneDesc.h"

namespace scenario {

// "lives[2]" gives the base "lives" and index 2, plain "lives" gives index -1, and "lives[x]" is
// refused. The shortest indexed form is four characters, as in "a[0]", hence the size test.
bool Session::splitIndex(const std::string& s, std::string& base, long long& index)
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

// Takes the first live match in the order of the scene's component list. The type name must match
// exactly, so a derived type is not found under its base's name, and inactive objects are not
// filtered out.
eng::Component* Session::firstComponent(const std::string& typeName, const std::string& designator) const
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

// The forms are tried in a fixed order: path, "@TYPE", "tag:", "TYPE.FIELD", then plain name.
// Target.component is filled only when a component reference field was followed.
Target Session::object(const std::string& d) const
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
            // seen++ runs only on a tag match, so "tag:Coin[1]" passes over the first tagged
            // object and takes the second.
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
    // A dot alone is not enough: if the part before it is not a registered type, the whole word is
    // treated as an object name.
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
            // A list needs an explicit entry, since a missing index arrives as -1 and fails here.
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
        // The value holds only the object, so the exact component has to be asked for separately.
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
    // A shared name is refused instead of taking the first match, which would depend on scene
    // order.
    if (matches.size() > 1) {
        fail(std::to_string(matches.size()) + " objects are named " + d + "; use a path");
    }
    return {matches.front(), nullptr};
}

eng::Component* Session::component(const std::string& d) const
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
    // A followed reference names one particular component, which matters when its object carries
    // several of the same type; getComponent could return another one.
    if (t.component && t.component->typeName() == typeName) {
        return t.component;
    }
    eng::Component* c = t.object->getComponent(typeName);
    if (!c) {
        fail(t.object->path() + " has no " + typeName);
    }
    return c;
}

// On return, k is a valid entry for a list field and -1 for any other field.
void Session::fieldDesignator(const std::string& d, eng::Component*& c, const eng::FieldInfo*& f, long long& k) const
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

} // namespace scenario
