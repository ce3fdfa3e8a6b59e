#pragma once
#include <array>
#include <string>

namespace eng {

// The sound of a clip while there are no sound files: a little tune of soft plucked notes, each
// gliding slightly in pitch, all picked from the clip's name, so a name always sounds the same.
class ClipTone {
public:
    explicit ClipTone(const std::string& clipName);

    // The sample, -1 ... 1, at `seconds` into the clip.
    float sample(double seconds) const;

private:
    std::array<float, 4> notes_{};  // frequencies in Hz, played in turn
    float noteLength_ = 0.2f;       // seconds
    float glide_ = 0.0f;            // relative pitch change over a note
};

} // namespace eng
