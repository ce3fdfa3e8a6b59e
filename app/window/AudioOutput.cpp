/*
 * Keeps a short queue of mixed sound on an SDL device, without an audio callback. The constructor
 * opens and starts the device; each pump then measures what is still queued and, once that is low,
 * mixes just enough to refill it. A device id of 0 marks a failed open, and pump then does
 * nothing.
 */
#include "app/window/AudioOutput.h"

#include "engine/audio/AudioSystem.h"

#include <cstdio>

namespace app {

namespace {
constexpr int kChannels = 2;
constexpr double kBytesPerFrame = kChannels * sizeof(float);
} // namespace

AudioOutputSettings defaultAudioOutputSettings()
{
    AudioOutputSettings s;
    s.sampleRate = 44100;
    s.lowMilliseconds = 50.0;
    s.highMilliseconds = 80.0;
    return s;
}

AudioOutput::AudioOutput(AudioOutputSettings settings) : settings_(settings)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "game: no sound (%s); the game runs silent\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = settings_.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // With 0 as the last argument SDL converts to the device's own format itself, so pump can rely
    // on the rate and channels asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "game: no sound device (%s); the game runs silent\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

double AudioOutput::queuedMilliseconds() const
{
    if (device_ == 0) {
        return 0.0;
    }
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / kBytesPerFrame * 1000.0 / settings_.sampleRate;
}

void AudioOutput::pump(eng::AudioSystem& mixer)
{
    if (device_ == 0) {
        return;
    }
    const double queued = queuedMilliseconds();
    if (queued >= settings_.lowMilliseconds) {
        return;
    }
    // With the default settings an empty queue asks for 80 * 44100 / 1000 = 3528 frames, which is
    // 7056 floats.
    const int frames = static_cast<int>((settings_.highMilliseconds - queued) * settings_.sampleRate / 1000.0);
    if (frames <= 0) {
        return;
    }
    buffer_.resize(static_cast<size_t>(frames) * kChannels);
    mixer.mix(buffer_.data(), frames, settings_.sampleRate);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

} // namespace app
