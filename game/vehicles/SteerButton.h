#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerReceiver.h"

namespace game {

// An on-screen steering button: from the first finger down on it to the last finger up it steers
// by `value` (sent to the vehicle input as "SetSteerInput"). Let go while the `other` button is
// still held, the steering goes back to the other's value instead of straight ahead, so a thumb
// rocked from one button onto the other keeps turning.
class SteerButton : public eng::Component, public eng::PointerReceiver {
public:
    static void reflect(eng::TypeBuilder<SteerButton>& t);

    float value = -1.0f;
    eng::Ref<eng::Object> InputController;
    eng::Ref<SteerButton> other;

    bool held() const { return fingers_ > 0; }

    void onDisable() override;

    bool receivesPointer(eng::PointerEventData::Kind kind) const override;
    void onPointer(const eng::PointerEventData& event) override;

private:
    void steer(float v);
    int fingers_ = 0; // fingers down on it and not yet up
};

} // namespace game
