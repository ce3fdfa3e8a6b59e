/*
 * Polls Escape once per update and passes a fresh press to the first listed button that can take
 * it.
 */
#include "engine/ui/BackKey.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace eng {

void BackKey::reflect(TypeBuilder<BackKey>& t) { t.field("buttons", &BackKey::buttons); }

Button* BackKey::target() const
{
    for (const Ref<Button>& b : buttons) {
        Button* button = b.get();
        // These are click()'s own conditions, so the chosen button will not ignore the press.
        if (button && button->interactable && button->isActiveAndEnabled()) {
            return button;
        }
    }
    return nullptr;
}

void BackKey::update()
{
    if (!input().getKeyDown(Key::Escape)) {
        return;
    }
    if (Button* button = target()) {
        button->click();
    }
}

} // namespace eng
