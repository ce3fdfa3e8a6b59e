/*
 * Counts the pointers pressing the element and tells Input only when the count leaves or returns
 * to zero.
 */
#include "engine/ui/HoldButton.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace eng {

void HoldButton::reflect(TypeBuilder<HoldButton>& t)
{
    t.field("buttonName", &HoldButton::buttonName).state("held", &HoldButton::held_);
}

void HoldButton::onDisable()
{
    pointers_ = 0;
    if (held_) {
        hold(false);
    }
}

bool HoldButton::receivesPointer(PointerEventData::Kind kind) const
{
    return kind == PointerEventData::Kind::PointerDown || kind == PointerEventData::Kind::PointerUp;
}

void HoldButton::onPointer(const PointerEventData& event)
{
    if (event.kind == PointerEventData::Kind::PointerDown) {
        ++pointers_;
    } else if (pointers_ > 0) {
        // An up whose down was forgotten by onDisable() must not take the count below zero.
        --pointers_;
    }
    // With two fingers the count runs 1, 2, 1, 0, and only the first and last steps call hold().
    if ((pointers_ > 0) != held_) {
        hold(pointers_ > 0);
    }
}

void HoldButton::hold(bool held)
{
    held_ = held;
    engine().system<Input>().setTouchButton(buttonName, held);
}

} // namespace eng
