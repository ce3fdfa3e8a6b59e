#pragma once
#include <string>

namespace bench {

// Plays every level scenario headless (those whose name holds `only`), prints each one's game
// seconds per wall second and the slowest, or with `digest` a hash of every frame's object poses
// and of the log instead; nonzero if a scenario fails.
int playLevels(bool digest = false, const std::string& only = {});

} // namespace bench
