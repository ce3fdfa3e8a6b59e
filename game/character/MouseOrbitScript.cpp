/*
 * Drives an orbiting camera from two accumulated angles, x for yaw and y for pitch. The drag
 * callbacks just switch a flag; update reads the pointer axes while it is set, or adds a steady
 * turn when canRotate is on. From the angles it builds the wanted rotation and position, then
 * eases the object towards both. start comes first, since it reads the opening angles, registers
 * the callbacks and picks the target that update dereferences.
 */
#include "game/character/MouseOrbitScript.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventTrigger.h"
#include "game/runlevels/GameManager.h"
#include "game/runlevels/SavedKeys.h"

namespace game {

void MouseOrbitScript::reflect(eng::TypeBuilder<MouseOrbitScript>& t)
{
    t.field("target", &MouseOrbitScript::target)
        .field("distance", &MouseOrbitScript::distance)
        .field("lerpSpeed", &MouseOrbitScript::lerpSpeed)
        .field("xSpeed", &MouseOrbitScript::xSpeed)
        .field("ySpeed", &MouseOrbitScript::ySpeed)
        .field("yMinLimit", &MouseOrbitScript::yMinLimit)
        .field("yMaxLimit", &MouseOrbitScript::yMaxLimit)
        .field("isDrag", &MouseOrbitScript::isDrag)
        .field("eventTrigger", &MouseOrbitScript::eventTrigger)
        .field("rotation", &MouseOrbitScript::rotation)
        .field("position", &MouseOrbitScript::position)
        .field("canRotate", &MouseOrbitScript::canRotate)
        .field("rotateSpeed", &MouseOrbitScript::rotateSpeed)
        .state("x", &MouseOrbitScript::x)
        .state("y", &MouseOrbitScript::y)
        .op("HandleDragEvent", &MouseOrbitScript::HandleDragEvent)
        .op("OnPointerDrag", &MouseOrbitScript::OnPointerDrag)
        .op("OnEndDrag", &MouseOrbitScript::OnEndDrag);
}

void MouseOrbitScript::start()
{
    // Euler x is the pitch and Euler y the yaw, so they cross over here and cross back when update
    // builds the rotation.
    const eng::Vec3 angles = transform().eulerAngles();
    x = angles.y;
    y = angles.x;
    HandleDragEvent();
    GameManager& manager = *GameManager::Instance();
    // The saved selection decides whom the camera follows and replaces a target set in the scene.
    target.set(&manager.player(readSelectedCharacter(engine(), static_cast<int>(manager.players.size()))));
    if (eng::Rigidbody* body = getComponent<eng::Rigidbody>()) {
        body->freezeRotation = true;
    }
    engine().setTimeScale(1.0f);
}

void MouseOrbitScript::HandleDragEvent()
{
    // The callbacks hold a handle instead of this, so an event that arrives after the script is
    // gone finds null and is dropped.
    const eng::Handle<MouseOrbitScript> self(this);
    eventTrigger->addEntry(eng::PointerEventData::Kind::Drag, [self](const eng::PointerEventData& data) {
        if (MouseOrbitScript* orbit = self.get()) {
            orbit->OnPointerDrag(data);
        }
    });
    eventTrigger->addEntry(eng::PointerEventData::Kind::EndDrag, [self](const eng::PointerEventData& data) {
        if (MouseOrbitScript* orbit = self.get()) {
            orbit->OnEndDrag(data);
        }
    });
}

void MouseOrbitScript::OnPointerDrag(const eng::PointerEventData&) { isDrag = true; }

void MouseOrbitScript::OnEndDrag(const eng::PointerEventData&) { isDrag = false; }

// Shifts the angle by at most one turn, then limits it. With limits of -20 and 80, 370 becomes 10
// and passes, while 95 ends at 80.
float MouseOrbitScript::ClampAngle(float angle, float min, float max)
{
    if (angle < -360.0f) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    return angle < min ? min : (angle > max ? max : angle);
}

void MouseOrbitScript::update()
{
    const float dt = engine().deltaTime();
    if (isDrag) {
        eng::Input& input = eng::input();
        // An axis value of 1 at an xSpeed of 250 turns the orbit by 250 * 0.02 = 5 degrees.
        x += input.getAxis("Mouse X") * xSpeed * kDragFactor;
        y -= input.getAxis("Mouse Y") * ySpeed * kDragFactor;
    } else if (canRotate) {
        x += dt * rotateSpeed;
    }
    // The pitch alone is limited; the yaw may grow freely, as the camera can circle without end.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    rotation = eng::quatFromEuler(eng::Vec3(y, x, 0.0f));
    position = rotation * eng::Vec3(0.0f, 0.0f, -distance) + target->position();
    eng::Object& camera = transform();
    // At a lerpSpeed of 15 a frame of 0.02 s closes 0.3 of the remaining gap.
    camera.setRotation(eng::nlerpClamped(camera.rotation(), rotation, lerpSpeed * dt));
    camera.setPosition(eng::lerpClamped(camera.position(), position, lerpSpeed * dt));
}

} // namespace game
