#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/visual/Ray.h"

namespace eng {

// The view the world is drawn from: it looks along its object's forward (+z) with its up (+y) up.
class Camera : public Component {
public:
    static void reflect(TypeBuilder<Camera>& t);

    float fieldOfView = 60.0f;  // vertical, degrees
    float aspect = 0.0f;        // width over height; 0 takes the screen's
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The ray from the near plane through a screen point (pixels, y down from the top) of a screen
    // of this size.
    Ray screenPointToRay(Vec2 screenPos, Vec2 screenSize) const;
    // On the UiSystem's screen.
    Ray screenPointToRay(Vec2 screenPos) const;
    // The aspect it draws with on a screen of this size.
    float aspectFor(Vec2 screenSize) const;

    // The first active and enabled Camera on an object tagged "MainCamera" in the current engine's
    // scene, or nullptr.
    static Camera* main();

    // The main camera may change.
    void onEnable() override;
    void onDisable() override;
};

} // namespace eng
