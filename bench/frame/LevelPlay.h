#pragma once

namespace bench {

// Plays every level scenario headless, prints each one's game seconds per wall second and the
// slowest; nonzero if a scenario fails.
int playLevels();

} // namespace bench
