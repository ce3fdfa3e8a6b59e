#include "app/web/WebAudio.h"

#include "engine/audio/AudioSystem.h"

#include <emscripten/emscripten.h>

namespace app {

namespace {

// The running context's sample rate, or 0 while the page has none yet.
EM_JS(int, pageSampleRate, (), { return Module.gameAudio && Module.gameAudio.running() ? Module.gameAudio.rate() : 0; });
// Seconds of sound scheduled ahead of the context's clock.
EM_JS(double, pageQueuedSeconds, (), { return Module.gameAudio.queued(); });
// Schedules interleaved stereo float frames after what is queued.
EM_JS(void, pageQueue, (const float* samples, int frames), { Module.gameAudio.queue(samples, frames); });

} // namespace

WebAudioSettings defaultWebAudioSettings()
{
    WebAudioSettings s;
    s.lowSeconds = 0.06;
    s.highSeconds = 0.1;
    return s;
}

void WebAudio::pump(eng::AudioSystem& mixer)
{
    const int rate = pageSampleRate();
    if (rate <= 0) {
        return;
    }
    const double queued = pageQueuedSeconds();
    if (queued >= settings_.lowSeconds) {
        return;
    }
    const int frames = static_cast<int>((settings_.highSeconds - queued) * rate);
    if (frames <= 0) {
        return;
    }
    buffer_.resize(static_cast<size_t>(frames) * 2);
    mixer.mix(buffer_.data(), frames, rate);
    pageQueue(buffer_.data(), frames);
}

} // namespace app
