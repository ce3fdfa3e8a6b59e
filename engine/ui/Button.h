#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerReceiver.h"

#include <functional>
#include <vector>

namespace eng {

// A pressable element: a pointer down and up on it is a click, which calls the listeners.
class Button : public Component, public PointerReceiver {
public:
    static void reflect(TypeBuilder<Button>& t);

    // Scene listeners, called first, in order.
    std::vector<PersistentCall> onClick;
    bool interactable = true;

    // A press: calls the scene listeners, then the runtime ones, each in order. Nothing happens
    // while the button is not interactable or not active and enabled. A failing listener is logged
    // and the next one still runs.
    void click();
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }

    bool receivesPointer(PointerEventData::Kind kind) const override;
    void onPointer(const PointerEventData& event) override;

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace eng
