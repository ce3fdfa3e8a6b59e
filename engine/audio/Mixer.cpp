/*
 * Sums the two buses and holds the result under the ceiling with a gain that carries over from
 * sample to sample.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

MixerSettings defaultMixerSettings()
{
    MixerSettings s;
    s.ceiling = 0.89f; // -1 dBFS
    s.releaseSeconds = 0.25f;
    return s;
}

float Mixer::process(float music, float effects, int sampleRate)
{
    const float sum = music + effects;
    const float size = std::fabs(sum);
    // With a ceiling of 0.89, a sum of 1.78 wants a gain of 0.5; that drop is immediate, the way
    // back gradual.
    const float wanted = size > settings_.ceiling ? settings_.ceiling / size : 1.0f;
    if (wanted < gain_) {
        gain_ = wanted;
    } else if (sampleRate > 0) {
        if (sampleRate != releaseRate_) {
            releaseRate_ = sampleRate;
            releaseStep_ = 1.0f - std::exp(-1.0f / (settings_.releaseSeconds * static_cast<float>(sampleRate)));
        }
        gain_ += (wanted - gain_) * releaseStep_;
    }
    // Checked after the gain update, so the limiter keeps following the sound while muted.
    if (muted_ || !std::isfinite(sum)) {
        return 0.0f;
    }
    return std::clamp(sum * gain_, -settings_.ceiling, settings_.ceiling);
}

} // namespace eng
