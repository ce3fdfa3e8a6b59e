/*
 * Stores named, typed parameters in one list that setters write through slot() and getters read
 * through find(). Writing creates or retypes an entry, while reading leaves the list as it was.
 * The damped setFloat also keeps a velocity in the entry, so its motion carries on from one call
 * to the next.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Animator::reflect(TypeBuilder<Animator>& t) { t.field("speed", &Animator::speed); }

Animator::Parameter& Animator::slot(const std::string& name, Kind kind)
{
    Parameter* found = nullptr;
    for (Named& named : parameters_) {
        if (named.name == name) {
            found = &named.value;
            break;
        }
    }
    if (!found) {
        // Growing the list can move its entries, so a reference from an earlier slot() call must
        // not be kept; the setters use theirs at once.
        parameters_.push_back(Named{name, Parameter{}});
        found = &parameters_.back().value;
    }
    Parameter& p = *found;
    if (p.kind != kind) {
        p = Parameter{};
        p.kind = kind;
    }
    return p;
}

const Animator::Parameter* Animator::find(const std::string& name) const
{
    for (const Named& p : parameters_) {
        if (p.name == name) {
            return &p.value;
        }
    }
    return nullptr;
}

void Animator::setFloat(const std::string& name, float value)
{
    Parameter& p = slot(name, Kind::Float);
    p.number = value;
    // A direct set drops leftover motion, so a later damped call starts from rest.
    p.velocity = 0.0f;
}

void Animator::setFloat(const std::string& name, float value, float dampTime, float deltaTime)
{
    if (dampTime <= 0.0f) {
        setFloat(name, value);
        return;
    }
    Parameter& p = slot(name, Kind::Float);
    // A negative step counts as 0, which would otherwise make the exponential grow. Example: from
    // 0 at rest toward 1 with dampTime 0.1 and deltaTime 0.1, omega is 20, e about 0.135 and k is
    // -2, so next is 1 - 3 * 0.135, about 0.59.
    const float dt = std::max(0.0f, deltaTime);
    const float omega = 2.0f / dampTime;
    const float e = std::exp(-omega * dt);
    const float change = p.number - value;
    const float k = (p.velocity + omega * change) * dt;
    p.velocity = (p.velocity - omega * k) * e;
    float next = value + (change + k) * e;
    if ((value - p.number > 0.0f) == (next > value)) {
        next = value;
        p.velocity = 0.0f;
    }
    p.number = next;
}

void Animator::setInteger(const std::string& name, int value) { slot(name, Kind::Int).integer = value; }
void Animator::setBool(const std::string& name, bool value) { slot(name, Kind::Bool).flag = value; }
void Animator::setTrigger(const std::string& name) { slot(name, Kind::Trigger).flag = true; }
void Animator::resetTrigger(const std::string& name) { slot(name, Kind::Trigger).flag = false; }

float Animator::getFloat(const std::string& name) const
{
    const Parameter* p = find(name);
    // A parameter of another kind reads as 0: after setInteger with 3, getFloat of that name gives
    // 0.
    return p && p->kind == Kind::Float ? p->number : 0.0f;
}

int Animator::getInteger(const std::string& name) const
{
    const Parameter* p = find(name);
    return p && p->kind == Kind::Int ? p->integer : 0;
}

bool Animator::getBool(const std::string& name) const
{
    const Parameter* p = find(name);
    return p && (p->kind == Kind::Bool || p->kind == Kind::Trigger) && p->flag;
}

bool Animator::getTrigger(const std::string& name) const { return getBool(name); }

Value Animator::parameter(const std::string& name) const
{
    const Parameter* p = find(name);
    if (!p) {
        return Value();
    }
    switch (p->kind) {
    case Kind::Float:
        return static_cast<double>(p->number);
    case Kind::Int:
        return p->integer;
    case Kind::Bool:
    case Kind::Trigger:
        return p->flag;
    }
    return Value();
}

} // namespace eng
