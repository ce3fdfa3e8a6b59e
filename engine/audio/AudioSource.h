#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

// Plays a clip. Playback runs in real time, whatever the time scale: a clip that is not looping
// plays for its length of real time from play(), then stops by itself. A disabled source (or one on
// an inactive object) stops and cannot play.
class AudioSource : public Component {
public:
    static void reflect(TypeBuilder<AudioSource>& t);

    AudioClipRef clip;
    // Plays each time the source becomes active and enabled.
    bool playOnAwake = true;
    bool loop = false;
    float volume = 1.0f;  // 0 ... 1, times the global volume
    // Playback rate of the sound, 1 as made; an engine's sound rises with the car's speed. The play's
    // length in real time does not change.
    float pitch = 1.0f;

    // Plays the clip from its start (again, if it was playing). Nothing without a clip or while not
    // active and enabled.
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const;
    // Changing the clip stops the source.
    void setClip(const AudioClipRef& c);
    // Times play() started the clip since the source was made with its scene.
    int playCount() const { return playCount_; }
    // Seconds into the clip now (wrapped when looping); 0 when not playing.
    float time() const;
    // The clip's length as it was when the play started.
    float length() const { return length_; }

    // Joins and leaves the audio system's sources.
    void onEnable() override;
    void onDisable() override;

private:
    double elapsed() const;

    bool playing_ = false;
    float startedAt_ = 0.0f;  // the engine's real time at the play
    float length_ = 0.0f;
    int playCount_ = 0;
};

} // namespace eng
