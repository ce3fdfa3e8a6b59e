/*
 * Counts the fingers on a button and sends a steering message only when the count leaves zero or
 * returns to it.
 */
#include "game/vehicles/SteerButton.h"

#include "engine/scene/Object.h"

namespace game {

void SteerButton::reflect(eng::TypeBuilder<SteerButton>& t)
{
    t.field("value", &SteerButton::value)
        .field("InputController", &SteerButton::InputController)
        .field("other", &SteerButton::other);
}

// Sends no steering itself; a PointerUp arriving afterwards finds the count at zero and is ignored
// by onPointer.
void SteerButton::onDisable() { fingers_ = 0; }

bool SteerButton::receivesPointer(eng::PointerEventData::Kind kind) const
{
    using K = eng::PointerEventData::Kind;
    return kind == K::PointerDown || kind == K::PointerUp;
}

void SteerButton::onPointer(const eng::PointerEventData& event)
{
    if (event.kind == eng::PointerEventData::Kind::PointerDown) {
        if (++fingers_ == 1) {
            steer(value);
        }
        return;
    }
    if (fingers_ == 0 || --fingers_ > 0) {
        return;
    }
    // With `other` held at value 1, letting go here sends 1; if it is missing, disabled or not
    // held, 0.
    const SteerButton* held = other.get();
    steer(held && held->isActiveAndEnabled() && held->held() ? held->value : 0.0f);
}

void SteerButton::steer(float v)
{
    if (eng::Object* input = InputController.get()) {
        input->sendMessage("SetSteerInput", static_cast<double>(v));
    }
}

} // namespace game
