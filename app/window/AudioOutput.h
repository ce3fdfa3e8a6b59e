#pragma once
#include <SDL.h>

#include <vector>

namespace eng {
class AudioSystem;
}

namespace app {

struct AudioOutputSettings {
    int sampleRate;        // stereo float samples per second
    double lowMilliseconds;  // the queue is topped up once it falls below this
    double highMilliseconds; // up to this
};

AudioOutputSettings defaultAudioOutputSettings();

// The sound device, fed on the main thread: each frame the engine's mixer writes enough samples to
// keep the device's queue between the low and high marks. With no device it stays silent.
class AudioOutput {
public:
    explicit AudioOutput(AudioOutputSettings settings = defaultAudioOutputSettings());
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool open() const { return device_ != 0; }
    void pump(eng::AudioSystem& mixer);
    double queuedMilliseconds() const;

private:
    AudioOutputSettings settings_;
    SDL_AudioDeviceID device_ = 0;
    std::vector<float> buffer_;
};

} // namespace app
