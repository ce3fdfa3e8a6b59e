#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSound.h"
#include "engine/audio/Mixer.h"
#include "engine/core/EngineSystem.h"
#include "engine/scene/ComponentList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class AudioSource;
class Log;

struct AudioSettings {
    // Clip lengths, {"clips": {"name": seconds, ...}}; none when the path is empty or missing.
    std::filesystem::path clipList;
    float defaultClipLength = 1.0f;  // seconds, for clips not in the list
};

AudioSettings defaultAudioSettings();

// Sound: the global volume, the clips' lengths, and the voices of the playing sources. With no sound
// device it only keeps state; a window's audio callback pulls samples through mix().
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(AudioSettings settings = defaultAudioSettings());

    float volume() const;
    // Clamps to 0 ... 1.
    void setVolume(float volume);

    // Sound off (silence out, the sources play on as ever) or on; the game's sound switch.
    void setMuted(bool muted);
    bool muted() const;

    float clipLength(const AudioClipRef& clip) const { return clipLength(clip.name); }
    float clipLength(const std::string& name) const;
    void setClipLength(const std::string& name, float seconds);
    // Reads a clip list (see AudioSettings); problems are logged and leave the lengths as they were.
    bool loadClipList(const std::filesystem::path& file, Log& log);

    // Writes `frames` interleaved stereo samples (left, right) of the playing sources, each clip as
    // its ClipSound at the source's pitch, scaled by the source's and the global volume, through the
    // mixer's limiter. Safe from the audio thread.
    void mix(float* stereoOut, int frames, int sampleRate);

    // The enabled sources on active objects, in scene order (sources join on enable, leave on disable).
    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);

    // Takes the sources' play state into the voices the mixer plays; a new play starts its tone
    // from the beginning at the next mix.
    void lateFrame(Engine& engine) override;
    void sceneUnloading(Engine&, Scene&) override;

private:
    struct Voice {
        uint32_t index = 0;
        uint32_t generation = 0;
        int serial = 0;  // the source's play count: a new play is a new voice
        std::shared_ptr<const ClipSound> sound;
        double position = 0.0;
        float length = 0.0f;
        float gain = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool finished = false;
    };

    AudioSettings settings_;
    ComponentList sources_;
    std::vector<Component*> walked_;  // the sources as lateFrame walks them
    std::map<std::string, float> lengths_;
    mutable std::mutex mutex_;  // guards what mix() reads: voices_, volume_ and mixer_
    std::vector<Voice> voices_;
    std::vector<Voice> nextVoices_;  // lateFrame's buffer for the voices it keeps
    Mixer mixer_;
    float volume_ = 1.0f;
};

// The current engine's AudioSystem.
AudioSystem& audio();

} // namespace eng
