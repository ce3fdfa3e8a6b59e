#pragma once
#include <vector>

namespace eng {
class AudioSystem;
}

namespace app {

struct WebAudioSettings {
    double lowSeconds;  // the scheduled sound is topped up once it falls below this
    double highSeconds; // up to this
};

WebAudioSettings defaultWebAudioSettings();

// The page's sound: each frame the engine's mixer writes enough samples to keep the Web Audio
// buffers scheduled ahead between the low and high marks. Silent until the page has started its
// audio context (browsers allow that only after a tap).
class WebAudio {
public:
    explicit WebAudio(WebAudioSettings settings = defaultWebAudioSettings()) : settings_(settings) {}
    void pump(eng::AudioSystem& mixer);

private:
    WebAudioSettings settings_;
    std::vector<float> buffer_;
};

} // namespace app
