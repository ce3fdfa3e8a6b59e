#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerReceiver.h"

#include <string>

namespace eng {

// Holds the touch-input button `buttonName` ("Jump", "Sprint") from the first pointer down on it to
// the last of those pointers' ups, and lets go when it is disabled.
class HoldButton : public Component, public PointerReceiver {
public:
    static void reflect(TypeBuilder<HoldButton>& t);

    std::string buttonName = "Jump";

    bool held() const { return held_; }

    void onDisable() override;

    bool receivesPointer(PointerEventData::Kind kind) const override;
    void onPointer(const PointerEventData& event) override;

private:
    void hold(bool held);
    bool held_ = false;
    int pointers_ = 0; // pointers down on it and not yet up
};

} // namespace eng
