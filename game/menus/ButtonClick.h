#pragma once

namespace eng {
class Engine;
}

namespace game {

// Plays the click of a pressed menu button: the audio source of the object named "buttonclick",
// looked up now, from the start. Without that object the press logs one line and goes on.
void playButtonClick(eng::Engine& engine);

} // namespace game
