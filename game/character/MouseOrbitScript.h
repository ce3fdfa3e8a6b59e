#pragma once
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class EventTrigger;
}

namespace game {

// The run levels' camera: orbits the selected character at a fixed distance, turned by dragging on
// an interface panel or circling on its own, and follows its wanted pose with smoothing.
class MouseOrbitScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<MouseOrbitScript>& t);

    // Turn per unit of pointer axis and of gain; a fixed factor, not the frame time.
    static constexpr float kDragFactor = 0.02f;

    eng::Ref<eng::Object> target;
    float distance = 10.0f;
    float lerpSpeed = 15.0f;
    float xSpeed = 250.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    bool isDrag = false;
    eng::Ref<eng::EventTrigger> eventTrigger;
    eng::Quat rotation = eng::identityQuat();
    eng::Vec3 position{0.0f};
    bool canRotate = false;
    float rotateSpeed = 0.0f;

    void start() override;
    void update() override;

    void HandleDragEvent();
    void OnPointerDrag(const eng::PointerEventData& data);
    void OnEndDrag(const eng::PointerEventData& data);

private:
    static float ClampAngle(float angle, float min, float max);

    float x = 0.0f;
    float y = 0.0f;
};

} // namespace game
