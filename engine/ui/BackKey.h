#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace eng {

class Button;

// The phone's back button (Escape): when it goes down, clicks the first of `buttons` that can be
// pressed now (active, enabled and interactable), so a scene lists its dialogs' closing buttons
// before the screen's own back or pause button. Nothing happens when none can be pressed.
class BackKey : public Component {
public:
    static void reflect(TypeBuilder<BackKey>& t);

    std::vector<Ref<Button>> buttons;

    // The button a back press would click now, or null.
    Button* target() const;
    void update() override;
};

} // namespace eng
