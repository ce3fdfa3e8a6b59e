#pragma once

namespace eng {

struct MixerSettings {
    float ceiling;        // the limiter keeps every sample within this, 0 ... 1
    float releaseSeconds; // how fast the limiter lets go after a peak
};

MixerSettings defaultMixerSettings();

// The last stage of the sound: adds the music and the effects and keeps the sum under full scale
// with a peak limiter (instant attack, smooth release), so nothing clips however many sounds play.
// Muted, it gives silence.
class Mixer {
public:
    explicit Mixer(MixerSettings settings = defaultMixerSettings()) : settings_(settings) {}

    // One output sample of the two buses at this sample rate.
    float process(float music, float effects, int sampleRate);

    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    // The limiter's gain now, 0 ... 1 (1: not limiting).
    float gain() const { return gain_; }

private:
    MixerSettings settings_;
    float gain_ = 1.0f;
    bool muted_ = false;
    // The share of the way back to full gain per sample, at the sample rate it was worked out for.
    int releaseRate_ = 0;
    float releaseStep_ = 0.0f;
};

} // namespace eng
