/*
 * Brings pointer clicks and direct calls together in click(), which runs the scene calls and then
 * the runtime listeners.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"

namespace eng {

void Button::reflect(TypeBuilder<Button>& t)
{
    t.field("onClick", &Button::onClick).field("interactable", &Button::interactable).op("click", &Button::click);
}

void Button::click()
{
    if (!interactable || !isActiveAndEnabled()) {
        return;
    }
    Engine& e = engine();
    // Both lists are copied because a listener may add or remove entries while the loops run; such
    // changes count from the next click.
    const std::vector<PersistentCall> calls = onClick;
    const std::vector<std::function<void()>> listeners = listeners_;
    const std::string caller = typeName() + " on " + object().path() + " onClick";
    for (size_t i = 0; i < calls.size(); ++i) {
        // The index tells a logged failure which onClick entry it came from.
        calls[i].invoke(e, caller + " " + std::to_string(i));
    }
    for (const auto& listener : listeners) {
        e.guarded(*this, "onClick listener", listener);
    }
}

bool Button::receivesPointer(PointerEventData::Kind kind) const
{
    using K = PointerEventData::Kind;
    return kind == K::PointerDown || kind == K::PointerUp || kind == K::PointerClick;
}

void Button::onPointer(const PointerEventData& event)
{
    if (event.kind == PointerEventData::Kind::PointerClick) {
        click();
    }
}

} // namespace eng
