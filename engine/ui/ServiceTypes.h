#pragma once

namespace eng {

class Engine;

// Registers the component types of the engine services (interface, sound, animation, visuals).
// Calling it again does nothing.
void registerServiceTypes();

// Adds the Input, UiSystem and AudioSystem systems to an engine. The clip list is read from
// clips.json in the engine's scenes folder when there is one.
void installServiceSystems(Engine& engine);

} // namespace eng
