#pragma once

namespace eng {

class Engine;

// Registers every component type the engine provides (interface, audio, animation, visuals, physics).
void registerEngineTypes();
// Adds the engine's systems to a new engine: input, interface, audio, physics.
void installEngineSystems(Engine& engine);

} // namespace eng
