#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEvent.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace eng {

namespace {

// The components that the running moments were told about, one run after another: a moment that
// delivers another contact appends its own run and drops it when done.
thread_local std::vector<Handle<Component>> toldComponents;

// Runs `moment` on every component of the object that is active and enabled when its turn comes.
template <class F>
void tell(Object& object, const char* name, F&& moment)
{
    const size_t start = toldComponents.size();
    for (const auto& c : object.components()) {
        toldComponents.emplace_back(c.get());
    }
    const size_t end = toldComponents.size();
    struct Drop {
        size_t start;
        ~Drop() { toldComponents.resize(start); }
    } drop{start};
    Engine& engine = object.scene().engine();
    for (size_t i = start; i < end; ++i) {
        Component* c = toldComponents[i].get();
        if (c && c->isActiveAndEnabled()) {
            engine.guarded(*c, name, [&] { moment(*c); });
        }
    }
}

// The collider's object, then the rigid body's object when that is another one.
template <class F>
void tellOwners(const Collider& collider, const char* name, F&& moment)
{
    const Rigidbody* rb = collider.attachedRigidbody();
    Object* carrier = rb && &rb->object() != &collider.object() ? &rb->object() : nullptr;
    tell(collider.object(), name, moment);
    if (carrier && !carrier->destroyed()) {
        tell(*carrier, name, moment);
    }
}

// A contact with the normal pointing from b towards a and a's velocity minus b's.
void deliverContact(Collider& a, Collider& b, const Vec3& point, const Vec3& normal, const Vec3& relativeVelocity)
{
    const Collision forA{&b, &b.object(), b.attachedRigidbody(), point, normal, -relativeVelocity};
    const Collision forB{&a, &a.object(), a.attachedRigidbody(), point, -normal, relativeVelocity};
    tellOwners(a, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(forA); });
    tellOwners(b, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(forB); });
}

Vec3 velocityOf(const Collider& c)
{
    if (const auto* character = dynamic_cast<const CharacterController*>(&c)) {
        return character->velocity();
    }
    const Rigidbody* rb = c.attachedRigidbody();
    return rb ? rb->velocity() : Vec3(0.0f);
}

constexpr size_t kKnownColliders = 16;  // user values Physics::colliderOf keeps at most

uint64_t keyOf(const Object& object)
{
    const HandleTable::Id id = object.handleId();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

const StepPose* findPose(const std::vector<StepPose>& poses, uint64_t key)
{
    const auto it = std::lower_bound(
        poses.begin(), poses.end(), key, [](const StepPose& p, uint64_t k) { return p.key < k; });
    return it != poses.end() && it->key == key ? &*it : nullptr;
}

std::optional<RaycastHit> toHit(const std::optional<RayHit>& hit)
{
    if (!hit) {
        return std::nullopt;
    }
    return RaycastHit{hit->point, hit->normal, hit->distance, Collider::fromUserValue(hit->userValue)};
}

} // namespace

void deliverTrigger(TriggerPhase phase, Collider& entering, Collider& volume)
{
    auto moment = [phase](Collider& other) {
        return [phase, &other](Component& c) {
            switch (phase) {
            case TriggerPhase::Enter: c.onTriggerEnter(other); break;
            case TriggerPhase::Stay: c.onTriggerStay(other); break;
            case TriggerPhase::Exit: c.onTriggerExit(other); break;
            }
        };
    };
    const char* name = phase == TriggerPhase::Enter ? "onTriggerEnter"
                       : phase == TriggerPhase::Stay ? "onTriggerStay"
                                                     : "onTriggerExit";
    tellOwners(entering, name, moment(volume));
    tellOwners(volume, name, moment(entering));
}

void deliverCollision(Collider& a, Collider& b)
{
    const Vec3 ca = a.object().transformPoint(a.center);
    const Vec3 cb = b.object().transformPoint(b.center);
    const Vec3 apart = ca - cb;
    const float length = glm::length(apart);
    const Vec3 normal = length > 0.0f ? apart / length : axis::up;
    deliverContact(a, b, (ca + cb) * 0.5f, normal, velocityOf(a) - velocityOf(b));
}

Physics::Physics(const PhysicsSettings& settings) : world_(settings) {}

Physics::~Physics()
{
    for (const Handle<Collider>& h : colliders_) {
        if (Collider* c = h.get()) {
            c->drop();
            c->physics_ = nullptr;
        }
    }
}

void Physics::attach(Collider& collider)
{
    Object::structureChanged();
    collider.physics_ = this;
    colliders_.emplace_back(&collider);
    collider.build();
}

void Physics::detach(Collider& collider)
{
    Object::structureChanged();
    collider.drop();
    collider.physics_ = nullptr;
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(),
                         [&](const Handle<Collider>& h) { return h.get() == &collider || !h.get(); }),
        colliders_.end());
}

const std::vector<const Collider*>& Physics::membersOf(const Object& top)
{
    if (!refreshing_) {
        uncachedMembers_.clear();
        Collider::collectMembers(top, true, uncachedMembers_);
        return uncachedMembers_;
    }
    if (membersVersion_ != Object::structureVersion()) {
        membersVersion_ = Object::structureVersion();
        membersUsed_ = 0;
    }
    for (size_t i = 0; i < membersUsed_; ++i) {
        if (members_[i].top == &top) {
            return members_[i].colliders;
        }
    }
    if (membersUsed_ == members_.size()) {
        members_.emplace_back();
    }
    Members& entry = members_[membersUsed_++];
    entry.top = &top;
    entry.colliders.clear();
    Collider::collectMembers(top, true, entry.colliders);
    return entry.colliders;
}

void Physics::physicsStep(Engine&, float dt)
{
    // No component code runs until the events, so the colliders alive now stay alive until then.
    // Colliders join, leave and die only with a new structure version.
    if (liveVersion_ != Object::structureVersion()) {
        live_.clear();
        for (const Handle<Collider>& h : colliders_) {
            if (Collider* c = h.get()) {
                live_.push_back(c);
            }
        }
    }
    bool triggersChanged = false;
    for (Collider* c : live_) {
        triggersChanged |= c->isTrigger != c->seenTrigger_;
        c->seenTrigger_ = c->isTrigger;
    }
    // A trigger flag decides membership too; the rest of what it depends on says when it changes.
    if (triggersChanged) {
        Object::structureChanged();
    }
    liveVersion_ = Object::structureVersion();
    // Refreshing changes no collider's membership, so each rigid body's members are walked once.
    // Only dynamic bodies are pulled and only followers pushed after the step; the world's step
    // changes no collider's body or role.
    refreshing_ = true;
    moving_.clear();
    followers_.clear();
    for (Collider* c : live_) {
        if (!c->staticSettled()) {
            c->refresh();
            c->push();
            c->noteSettled();
        }
        if (c->built_.role == Collider::Role::Follower) {
            followers_.push_back(c);
        } else if (c->body_ && c->built_.motion == MotionType::Dynamic) {
            moving_.push_back(c);
        }
    }
    refreshing_ = false;
    recordStepStarts();
    world_.step(dt);
    for (Collider* c : moving_) {
        c->pull();
    }
    recordStepEnds();
    // Triggers under rigid bodies ride with them in the same step.
    for (Collider* c : followers_) {
        c->push();
    }
    const std::vector<PhysicsEvent> events = world_.events();
    for (const PhysicsEvent& e : events) {
        deliver(e);
    }
}

void Physics::bodyPose(const Collider& c, Vec3& position, Quat& rotation)
{
    const Object& placed = c.bodyObject();
    // The pose last recorded is made of the same fields while none of them was written.
    if (c.sameFields(placed)) {
        position = c.lastPosition_;
        rotation = c.lastRotation_;
    } else {
        position = placed.position();
        rotation = placed.rotation();
    }
}

void Physics::recordStepStarts()
{
    previousPoses_.swap(stepPoses_);
    stepPoses_.clear();
    for (const Collider* c : moving_) {
        StepPose& pose = stepPoses_.emplace_back();
        pose.key = keyOf(c->bodyObject());
        bodyPose(*c, pose.fromPosition, pose.fromRotation);
    }
}

void Physics::recordStepEnds()
{
    for (size_t i = 0; i < stepPoses_.size(); ++i) {
        StepPose& pose = stepPoses_[i];
        bodyPose(*moving_[i], pose.toPosition, pose.toRotation);
        const StepPose* before = findPose(previousPoses_, pose.key);
        if (!before || before->toPosition != pose.fromPosition || before->toRotation != pose.fromRotation) {
            pose.fromPosition = pose.toPosition;
            pose.fromRotation = pose.toRotation;
        }
    }
    // The bodies mostly come in key order already; with each key once, the sort would keep that order.
    const bool ordered = std::adjacent_find(stepPoses_.begin(), stepPoses_.end(), [](const StepPose& a, const StepPose& b) {
        return a.key >= b.key;
    }) == stepPoses_.end();
    if (ordered) {
        return;
    }
    std::sort(stepPoses_.begin(), stepPoses_.end(), [](const StepPose& a, const StepPose& b) { return a.key < b.key; });
    stepPoses_.erase(std::unique(stepPoses_.begin(), stepPoses_.end(),
                         [](const StepPose& a, const StepPose& b) { return a.key == b.key; }),
        stepPoses_.end());
}

const StepPose* Physics::stepPose(const Object& object) const
{
    return stepPoses_.empty() ? nullptr : findPose(stepPoses_, keyOf(object));
}

Collider* Physics::colliderOf(uint64_t value)
{
    // Colliders die, and handle slots change hands, only with a new structure version.
    if (knownVersion_ != Object::structureVersion()) {
        known_.clear();
        knownVersion_ = Object::structureVersion();
    }
    for (const KnownCollider& k : known_) {
        if (k.value == value) {
            return k.collider;
        }
    }
    Collider* collider = Collider::fromUserValue(value);
    // A short list: the colliders in a level's touches at once are few.
    if (known_.size() < kKnownColliders) {
        known_.push_back({value, collider});
    }
    return collider;
}

void Physics::deliver(const PhysicsEvent& e)
{
    Collider* a = colliderOf(e.a);
    Collider* b = colliderOf(e.b);
    if (!a || !b) {
        return;
    }
    switch (e.kind) {
    case PhysicsEventKind::TriggerEnter: deliverTrigger(TriggerPhase::Enter, *b, *a); break;
    case PhysicsEventKind::TriggerStay: deliverTrigger(TriggerPhase::Stay, *b, *a); break;
    case PhysicsEventKind::TriggerExit: deliverTrigger(TriggerPhase::Exit, *b, *a); break;
    case PhysicsEventKind::ContactEnter: deliverContact(*a, *b, e.point, e.normal, e.relativeVelocity); break;
    }
}

std::optional<RaycastHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask)
{
    return toHit(physics().world_.raycast(origin, direction, maxDistance, layerMask));
}

std::optional<RaycastHit> Physics::sphereCast(
    const Vec3& origin, float radius, const Vec3& direction, float maxDistance, uint32_t layerMask)
{
    return toHit(physics().world_.sphereCast(origin, radius, direction, maxDistance, layerMask));
}

Physics& physics() { return Engine::current().system<Physics>(); }

} // namespace eng
