/*
 * Keeps one scene's object tree and component list and answers lookups on them. objects_ owns the
 * memory, while roots_, children_ and components_ hold plain pointers into it, so an object has to
 * leave those lists before it is freed. Removal therefore takes two steps: destroy() runs
 * callbacks, unlinks and marks, and flushDestroyed() frees later. Name and tag searches share
 * visit(), which walks the tree from roots_.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <atomic>

namespace eng {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex)
{
}

Scene::~Scene()
{
    // Children before parents, components before their objects, in reverse order of making.
    components_.clear();
    roots_.clear();
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        it->reset();
    }
}

Object& Scene::createObject(std::string name, Object* parent)
{
    auto object = std::make_unique<Object>(*this, std::move(name));
    Object* raw = object.get();
    // The move leaves `object` empty, which is why the plain pointer was taken first.
    objects_.push_back(std::move(object));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    // Under an inactive parent the new object starts inactive in the hierarchy; a root has nothing
    // above it that could switch it off.
    raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return *raw;
}

void Scene::registerComponent(Component* c)
{
    // One count serves all scenes, so a component made later has the higher order_ even in another
    // scene. The first gets 1.
    static uint64_t made = 0;
    c->order_ = ++made;
    components_.push_back(c);
}

size_t Scene::nextFirstSlot()
{
    // firstSlot<T>() draws one number per type and keeps it for all scenes; the counter is atomic
    // so that two types never share a slot.
    static std::atomic<size_t> slots{0};
    return slots++;
}

Scene::FirstFound& Scene::firstFound(size_t slot) const
{
    // Slot 5 in a list of 2 grows it to 6, and the new entries have version 0, meaning never
    // sought. Growing can move the entries, so a returned reference lasts only until a call with a
    // higher slot.
    if (slot >= firstFound_.size()) {
        firstFound_.resize(slot + 1);
    }
    return firstFound_[slot];
}

void Scene::removeRoot(Object* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

void Scene::destroy(Object& object)
{
    if (object.destroyed_) {
        return;
    }
    Object::structureChanged();
    // Switched off while the object is still linked into the tree and its handles still work.
    if (object.activeSelf_) {
        object.setActive(false);
    }
    // Collected once, parents before children, so the callbacks and the marking below cover the
    // same objects.
    std::vector<Object*> subtree;
    std::function<void(Object&)> collect = [&](Object& o) {
        subtree.push_back(&o);
        for (Object* c : o.children_) {
            collect(*c);
        }
    };
    collect(object);
    for (Object* o : subtree) {
        for (auto& c : o->components_) {
            // A component that never awoke gets no onDestroy.
            if (c->awoken_ && c->alive()) {
                engine_->guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            }
        }
    }
    // Only the top of the subtree is unlinked; its descendants stay attached to it and are freed
    // along with it.
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
    } else {
        removeRoot(&object);
    }
    // Marking waits until every onDestroy has run, so those callbacks can still reach the rest of
    // the subtree through handles.
    for (Object* o : subtree) {
        o->destroyed_ = true;
        for (auto& c : o->components_) {
            for (ComponentList& list : running_) {
                list.remove(*c);
            }
            engine_->forgetComponent(*c);
            c->invalidateHandles();
        }
        o->invalidateHandles();
    }
    hasDestroyed_ = true;
}

void Scene::flushDestroyed()
{
    if (!hasDestroyed_) {
        return;
    }
    hasDestroyed_ = false;
    // alive() reads the component itself, so this list is cleaned before the objects below are
    // freed.
    components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return !c->alive(); }),
                      components_.end());
    // A destroyed object's children are destroyed with it; delete children first.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        if ((*it)->destroyed_) {
            it->reset();
        }
    }
    // The loop above left null entries: [A, null, D] becomes [A, D], still in the order of making.
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

void Scene::visit(const std::function<bool(Object&)>& fn) const
{
    // Pushed in reverse so that the first is popped first. With roots A and B, and A1 and A2 under
    // A, the stack goes from [B, A] to [B, A2, A1], and the visit order is A, A1, A2, B.
    std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!fn(*o)) {
            return;
        }
        // Children are read after `fn` returns, so ones it has just added to this object are
        // visited too.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            stack.push_back(*it);
        }
    }
}

// Walks one level per name and takes the first sibling that matches, active or not. For "/A/B",
// start 1 and end 2 give "A", then start 3 and end 4 give "B", and start 5 is past the size of 4,
// which ends the loop.
Object* Scene::findByPath(const std::string& path) const
{
    if (path.empty() || path[0] != '/') {
        return nullptr;
    }
    const std::vector<Object*>* level = &roots_;
    Object* found = nullptr;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        found = nullptr;
        for (Object* o : *level) {
            if (o->name() == part) {
                found = o;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        level = &found->children_;
        start = end + 1;
    }
    return found;
}

Object* Scene::find(const std::string& name) const
{
    Object* found = nullptr;
    visit([&](Object& o) {
        // An inactive match does not end the search, so an active object of the same name further
        // on is still found.
        if (o.activeInHierarchy() && o.name() == name) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

Object* Scene::findWithTag(const std::string& tag) const
{
    Object* found = nullptr;
    visit([&](Object& o) {
        if (o.activeInHierarchy() && o.tag() == tag) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace eng
