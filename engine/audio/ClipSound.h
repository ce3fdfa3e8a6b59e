#pragma once
#include "engine/audio/ClipTone.h"

#include <memory>
#include <mutex>
#include <string>

namespace eng {

// The sound of a clip, made by the game itself from the clip's name: music loops ("menumusic",
// "runmusic", "drivemusic"), the effects ("buttonclick", "roar", "checkpoint", "levelcomplete",
// "levelfailed", "jump", "land", "nitro") and the loops of a car ("engine", "skid"). Any other name
// sounds as its ClipTone. Each sound is levelled once, at its first sample: music to a steady
// loudness well below the effects, whose peaks all reach the same height.
class ClipSound {
public:
    enum class Bus { Music, Effects };

    explicit ClipSound(const std::string& name);

    // The shared sound of a name, made on first use.
    static std::shared_ptr<const ClipSound> named(const std::string& name);

    // The sample at `seconds` into the clip, levelled. Loops repeat seamlessly after seconds().
    float sample(double seconds) const;
    Bus bus() const { return bus_; }
    // Whether the name has a sound of its own (else it sounds as its ClipTone).
    bool known() const { return voice_ != nullptr; }
    // The length of the sound as made, in seconds (the loop's length for loops).
    double seconds() const { return seconds_; }

    // Music's loudness (RMS) and the effects' peak at volume 1.
    static constexpr float kMusicRms = 0.14f;
    static constexpr float kEffectPeak = 0.5f;

private:
    using Voice = double (*)(double t);
    void measureGain() const;

    Voice voice_ = nullptr; // null: the ClipTone
    ClipTone tone_;
    Bus bus_ = Bus::Effects;
    double seconds_ = 1.0;
    mutable std::once_flag levelled_;
    mutable float gain_ = 1.0f;
};

} // namespace eng
