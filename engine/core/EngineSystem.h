#pragma once

namespace eng {

class Engine;
class Scene;

// A service that joins the frame at fixed points (physics, input, audio, interface, drawing).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Step 1: take the input the front end wrote.
    virtual void beginFrame(Engine&) {}
    // Step 5, once per physics step, after every component's fixedUpdate.
    virtual void physicsStep(Engine&, float) {}
    // Step 8, after lateUpdate.
    virtual void lateFrame(Engine&) {}
    // Step 9: draw (front ends with a screen).
    virtual void draw(Engine&) {}
    // Step 10, last.
    virtual void endFrame(Engine&) {}
    // Before the scene's objects are removed, and after a new scene went live.
    virtual void sceneUnloading(Engine&, Scene&) {}
    virtual void sceneLoaded(Engine&, Scene&) {}
};

} // namespace eng
