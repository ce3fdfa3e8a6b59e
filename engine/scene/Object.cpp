/*
 * Works out world positions, rotations and scales from local values by going up through the
 * parents, and keeps the results until something voids them. A local write or a move in the tree
 * voids the kept values downwards, while reading one marks the path upwards as current again; the
 * two walks rely on each other to stop early. Changes to the tree, activity or components also
 * bump a per-thread counter that tells others their derived data is out of date. Activity changes
 * are settled over the whole subtree before the engine hears of them.
 */
#include "engine/scene/Object.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>
#include <functional>

namespace eng {

// The slabs hand out blocks side by side from cache-line aligned slabs, which keeps objects aligned.
static_assert(alignof(Object) <= 64 && sizeof(Object) <= 1024, "an object fits the slabs' aligned blocks");

Object::Object(Scene& scene, std::string name) : engine_(&scene.engine()), scene_(&scene), name_(std::move(name))
{
    structureChanged();
}

Object::~Object()
{
    structureChanged();
    // Components go in reverse order of attachment, so a later one is destroyed while the earlier
    // ones still exist.
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        it->reset();
    }
}

void Object::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

std::string Object::path() const
{
    std::string p = "/" + name_;
    for (const Object* o = parent_; o; o = o->parent_) {
        p = "/" + o->name_ + p;
    }
    return p;
}

// Looks at direct children only; when names repeat, the first in sibling order wins, and no match
// gives nullptr.
Object* Object::findChild(const std::string& name) const
{
    for (Object* c : children_) {
        if (c->name_ == name) {
            return c;
        }
    }
    return nullptr;
}

void Object::setActive(bool active)
{
    if (destroyed_ || activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    // A root has nothing above it, so it counts as being under an active parent.
    propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::propagateActive(bool parentActive)
{
    structureChanged();
    // Collect the objects whose state changes first, then run their moments in scene order,
    // so that moments which change the tree act on a settled one.
    std::vector<Object*> changed;
    // An object is active only if its own flag and every ancestor's are set. The walk goes on
    // below unchanged objects too, and lists parents before their children.
    std::function<void(Object&, bool)> walk = [&](Object& o, bool above) {
        const bool now = above && o.activeSelf_;
        if (now != o.activeInHierarchy_) {
            o.activeInHierarchy_ = now;
            changed.push_back(&o);
        }
        for (Object* c : o.children_) {
            walk(*c, now);
        }
    };
    walk(*this, parentActive);
    Engine& engine = *engine_;
    // Handles, not raw pointers: a moment run for one object may delete another that is still
    // waiting in the list.
    std::vector<Handle<Object>> handles(changed.begin(), changed.end());
    for (const Handle<Object>& h : handles) {
        if (Object* o = h.get()) {
            engine.objectActivityChanged(*o);
        }
    }
}

void Object::setAsFirstSibling()
{
    std::vector<Object*>& siblings = parent_ ? parent_->children_ : scene_->roots_;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) {
        structureChanged();
        // Moves this one to the front and shifts those before it back by one: A, B, C becomes C,
        // A, B when called on C.
        std::rotate(siblings.begin(), it, it + 1);
    }
}

void Object::setParent(Object* parent, bool keepWorldPose)
{
    if (parent == parent_ || parent == this) {
        return;
    }
    for (Object* p = parent; p; p = p->parent_) {
        if (p == this) {
            return; // would make a cycle
        }
    }
    // The world pose must be read before unlinking, since it depends on the old parent.
    structureChanged();
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        scene_->removeRoot(this);
    }
    parent_ = parent;
    // If the object is already stale, so are its descendants, and there is nothing left to void.
    if (!(world_ & kWorldStale)) {
        voidWorld();
    }
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        scene_->addRoot(this);
    }
    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Divides out the new parent's scale: world 2 under a parent of 4 gives local 0.5. An axis
        // where the parent's scale is 0 gets 0 instead of a division by zero.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0);
        fieldsChanged();
    }
    propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Clears every kept value at once and counts one version step. Stale children are skipped because
// their whole subtree is already stale.
void Object::voidWorld()
{
    world_ = kWorldStale;
    ++worldVersion_;
    for (Object* c : children_) {
        if (!(c->world_ & kWorldStale)) {
            c->voidWorld();
        }
    }
}

// Stops at the first current ancestor, as those above it are current too. Without this, a later
// write to a stale ancestor would skip voidWorld and leave a kept value below it out of date. It
// validates no value; that takes the kHas flags.
void Object::freshen() const
{
    for (const Object* o = this; o && (o->world_ & kWorldStale); o = o->parent_) {
        o->world_ = 0;
    }
}

// Needs a parent; position() answers for roots. freshen() comes before the flag is set, because it
// resets all the flags of a stale object.
Vec3 Object::workOutPosition() const
{
    // A destroyed object's tree has left its parent: worked out each time until it is deleted.
    if (destroyed_) {
        return parent_->transformPoint(localPosition_);
    }
    freshen();
    worldPosition_ = parent_->transformPoint(localPosition_);
    world_ |= kHasPosition;
    return worldPosition_;
}

Quat Object::workOutRotation() const
{
    if (destroyed_) {
        return normalizeRotation(multiplyRotations(parent_->rotation(), localRotation_));
    }
    freshen();
    worldRotation_ = normalizeRotation(multiplyRotations(parent_->rotation(), localRotation_));
    world_ |= kHasRotation;
    return worldRotation_;
}

// Multiplies axis by axis and ignores rotations between the levels: a parent of (2,1,1) and a
// local (3,1,1) give (6,1,1).
Vec3 Object::workOutScale() const
{
    if (destroyed_) {
        return parent_->lossyScale() * localScale_;
    }
    freshen();
    worldScale_ = parent_->lossyScale() * localScale_;
    world_ |= kHasScale;
    return worldScale_;
}

// Kept for roots as well, unlike the other world values, so freshen() is needed here even when
// rotation() returned a plain local value.
Quat Object::inverseRotation() const
{
    if (worldHolds(kHasInverseRotation)) {
        return worldInverseRotation_;
    }
    const Quat inverse = invertRotation(rotation());
    if (!destroyed_) {
        freshen();
        worldInverseRotation_ = inverse;
        world_ |= kHasInverseRotation;
    }
    return inverse;
}

void Object::setPosition(const Vec3& p)
{
    const Vec3 local = parent_ ? parent_->inverseTransformPoint(p) : p;
    // The same bits keep the version, so that what was worked out from them still holds.
    if (std::memcmp(&local, &localPosition_, sizeof local) != 0) {
        localPosition_ = local;
        fieldsChanged();
    }
}

void Object::setRotation(const Quat& q)
{
    const Quat n = normalizeRotation(q);
    // World is parent times local, so the parent's inverse goes on the left to get the local
    // rotation back.
    const Quat local = parent_ ? normalizeRotation(multiplyRotations(parent_->inverseRotation(), n)) : n;
    if (std::memcmp(&local, &localRotation_, sizeof local) != 0) {
        localRotation_ = local;
        fieldsChanged();
    }
}

Mat4 Object::localToWorld() const
{
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

// Scales, rotates, then moves, level by level up to the root. With scale 2, position (1,0,0) and
// no rotation, (1,0,0) becomes (3,0,0).
Vec3 Object::transformPoint(const Vec3& p) const
{
    const Vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
    return parent_ ? parent_->transformPoint(local) : local;
}

// Undoes transformPoint from the root down, each level in reverse order: (3,0,0) goes back to
// (1,0,0) in that example. An axis with scale 0 cannot be undone and gives 0.
Vec3 Object::inverseTransformPoint(const Vec3& p) const
{
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
    const Vec3 unrotated = invertRotation(localRotation_) * (inParent - localPosition_);
    return Vec3(localScale_.x != 0 ? unrotated.x / localScale_.x : 0, localScale_.y != 0 ? unrotated.y / localScale_.y : 0,
                localScale_.z != 0 ? unrotated.z / localScale_.z : 0);
}

void Object::turn(const Vec3& eulerDegrees, Space space)
{
    if (!isLastTurn(eulerDegrees)) {
        lastTurn_.degrees = eulerDegrees;
        lastTurn_.turn = quatFromEuler(eulerDegrees);
    }
    const Quat delta = lastTurn_.turn;
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) {
        localRotation_ = normalizeRotation(multiplyRotations(localRotation_, delta));
        fieldsChanged();
    } else {
        setRotation(multiplyRotations(delta, rotation()));
    }
}

void Object::rotateAround(const Vec3& point, const Vec3& axisDirection, float degrees)
{
    // An axis this short has no usable direction, and normalizing it could divide by zero.
    if (glm::length(axisDirection) < 1e-6f) {
        return;
    }
    // The pose is read before either write, so that the second does not work it out again.
    const Vec3 at = position();
    const Quat facing = rotation();
    const Quat q = glm::angleAxis(degrees * kDegToRad, glm::normalize(axisDirection));
    setPosition(point + q * (at - point));
    setRotation(multiplyRotations(q, facing));
}

void Object::lookAt(const Vec3& target, const Vec3& worldUp) { setRotation(lookRotation(target - position(), worldUp)); }

// Sets the owner and type before the fields are bound and the scene is told. It does not tell the
// engine; addComponent does that afterwards.
Component* Object::attach(std::unique_ptr<Component> component, const ComponentType& type)
{
    Component* raw = component.get();
    raw->object_ = this;
    raw->type_ = &type;
    for (const FieldInfo& f : type.fields) {
        if (f.bindNames) {
            f.bindNames(*raw);
        }
    }
    components_.push_back(std::move(component));
    scene_->registerComponent(raw);
    structureChanged();
    return raw;
}

Component* Object::addComponent(const ComponentType& type)
{
    Component* c = attach(type.factory(), type);
    engine_->componentAdded(*c);
    return c;
}

// Compares the exact type name, so a component of a derived type is not found by its base's name,
// as it would be by the template version.
Component* Object::getComponent(const std::string& typeName) const
{
    for (const auto& c : components_) {
        if (c->type().name == typeName) {
            return c.get();
        }
    }
    return nullptr;
}

void Object::sendMessage(const std::string& name, const Value& argument)
{
    // An operation may add or remove components, so the targets are fixed first. Ones added
    // meanwhile are not called, and deleted ones are skipped.
    std::vector<Handle<Component>> targets;
    for (const auto& c : components_) {
        targets.emplace_back(c.get());
    }
    for (const Handle<Component>& h : targets) {
        if (Component* c = h.get()) {
            if (c->type().operation(name)) {
                engine_->callOperation(*c, name, argument);
            }
        }
    }
}

} // namespace eng
