/*
 * Turns a clip name into a four-note plucked tune: the constructor spends a hash of the name on
 * notes, note length and glide, and sample() works out any moment from those alone, keeping
 * nothing between calls.
 */
#include "engine/audio/ClipTone.h"

#include <cmath>
#include <cstdint>

namespace eng {

namespace {

uint32_t nameHash(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

constexpr double kTwoPi = 6.283185307179586;
// A major pentatonic scale in semitones: any notes of it sound well together.
constexpr std::array<int, 5> kScale = {0, 2, 4, 7, 9};

} // namespace

ClipTone::ClipTone(const std::string& clipName)
{
    uint32_t h = nameHash(clipName);
    // Draws a number below n and then stirs h, so each draw depends on the ones before it and
    // their order is part of the tune.
    auto take = [&h](uint32_t n) {
        const uint32_t v = h % n;
        h = h / n ^ (h * 2654435761u);
        return v;
    };
    for (float& note : notes_) {
        // Step 7 an octave up is 19 semitones, about 1319 Hz.
        const int semitones = kScale[take(5)] + 12 * static_cast<int>(take(2));
        note = 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
    }
    noteLength_ = 0.12f + 0.02f * static_cast<float>(take(6));
    glide_ = -0.1f + 0.05f * static_cast<float>(take(7));
}

float ClipTone::sample(double seconds) const
{
    if (seconds < 0.0) {
        return 0.0f;
    }
    const double index = std::floor(seconds / noteLength_);
    const double t = seconds - index * noteLength_;
    // The notes repeat: with 0.2 s notes, 0.9 s is index 4, so note 0 again.
    const double f = notes_[static_cast<size_t>(index) % notes_.size()];
    // The phase of a frequency gliding linearly by glide_ over the note.
    const double phase = kTwoPi * f * (t + 0.5 * glide_ * t * t / noteLength_);
    const double attack = std::fmin(1.0, t / 0.005);
    const double envelope = attack * std::exp(-5.0 * t / noteLength_);
    return static_cast<float>(envelope * (0.8 * std::sin(phase) + 0.2 * std::sin(2.0 * phase)));
}

} // namespace eng
