/*
 * Tracks playback as a start time and a length against the engine's real-time clock; no sound is
 * produced here. While enabled, the source is listed with the AudioSystem, which reads its state
 * each frame and makes the voices. Time and end of play are worked out on demand from the clock.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

#include <cmath>

namespace eng {

namespace {
// A play ends this close to the clip's length, so that frame times adding up to it end it.
constexpr double kEndTolerance = 1e-4;
} // namespace

void AudioSource::reflect(TypeBuilder<AudioSource>& t)
{
    t.field("clip", &AudioSource::clip)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .state("playing", &AudioSource::playing_)
        .state("startedAt", &AudioSource::startedAt_)
        .state("length", &AudioSource::length_)
        .state("playCount", &AudioSource::playCount_)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

void AudioSource::onEnable()
{
    if (AudioSystem* system = engine().findSystem<AudioSystem>()) {
        system->addSource(*this);
    }
    if (playOnAwake) {
        play();
    }
}

void AudioSource::onDisable()
{
    stop();
    if (AudioSystem* system = engine().findSystem<AudioSystem>()) {
        system->removeSource(*this);
    }
}

void AudioSource::play()
{
    if (clip.empty() || !isActiveAndEnabled()) {
        return;
    }
    playing_ = true;
    startedAt_ = static_cast<float>(engine().clock().realtime);
    length_ = engine().system<AudioSystem>().clipLength(clip);
    // AudioSystem compares this count with its voice's serial, so playing again starts a new voice
    // instead of continuing the old one.
    playCount_ += 1;
}

void AudioSource::setClip(const AudioClipRef& c)
{
    stop();
    clip = c;
}

double AudioSource::elapsed() const { return engine().clock().realtime - static_cast<double>(startedAt_); }

// playing_ itself stays true past the end until stop() is called. A 0.5 s clip counts as ended
// from 0.4999 s.
bool AudioSource::isPlaying() const { return playing_ && (loop || elapsed() < length_ - kEndTolerance); }

float AudioSource::time() const
{
    if (!isPlaying()) {
        return 0.0f;
    }
    const double t = elapsed();
    // A looping clip of 2 s reads 1 after 5 s. A length of 0 skips the fmod, which would give NaN.
    return static_cast<float>(loop && length_ > 0.0f ? std::fmod(t, static_cast<double>(length_)) : t);
}

} // namespace eng
