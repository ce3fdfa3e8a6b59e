/*
 * Turns the state of the listed sources into voices and mixes them into samples. lateFrame()
 * rebuilds the voice list from the sources that are playing, carrying over voices already under
 * way, and mix() advances those voices and sends their sums through the mixer. One mutex guards
 * the voices, the volume and the mixer, so mix() can run on a different thread from the frame.
 * Clip lengths sit outside that lock, because each voice carries its own copy.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneDesc.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

AudioSettings defaultAudioSettings() { return AudioSettings{}; }

AudioSystem::AudioSystem(AudioSettings settings) : settings_(std::move(settings))
{
    // A clip list that does not exist is passed over without an error, and every clip then has the
    // default length.
    if (!settings_.clipList.empty() && std::filesystem::exists(settings_.clipList)) {
        loadClipList(settings_.clipList, log());
    }
}

float AudioSystem::volume() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

void AudioSystem::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // NaN would pass through comparisons unpredictably and spoil every mixed sample, so it becomes
    // silence.
    volume_ = std::isnan(volume) ? 0.0f : clamp01(volume);
}

void AudioSystem::setMuted(bool muted)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.setMuted(muted);
}

bool AudioSystem::muted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mixer_.muted();
}

float AudioSystem::clipLength(const std::string& name) const
{
    const auto it = lengths_.find(name);
    return it == lengths_.end() ? settings_.defaultClipLength : it->second;
}

void AudioSystem::setClipLength(const std::string& name, float seconds) { lengths_[name] = std::max(0.0f, seconds); }

bool AudioSystem::loadClipList(const std::filesystem::path& file, Log& log)
{
    const auto text = readTextFile(file);
    if (!text) {
        log.error("audio: clip list " + file.string() + " cannot be read");
        return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // catches.
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("clips") || !j.at("clips").is_object()) {
        log.error("audio: clip list " + file.string() + " is not {\"clips\": {\"name\": seconds}}");
        return false;
    }
    // Entries are gathered here first, so one bad length rejects the file and leaves the known
    // lengths unchanged. A good file is merged in: its names overwrite, others stay.
    std::map<std::string, float> read;
    for (auto it = j.at("clips").begin(); it != j.at("clips").end(); ++it) {
        if (!it.value().is_number() || it.value().get<float>() < 0.0f) {
            log.error("audio: clip list " + file.string() + ": '" + it.key() + "' needs a length in seconds");
            return false;
        }
        read[it.key()] = it.value().get<float>();
    }
    for (const auto& [name, seconds] : read) {
        lengths_[name] = seconds;
    }
    return true;
}

void AudioSystem::addSource(AudioSource& source) { sources_.add(source); }

void AudioSystem::removeSource(AudioSource& source) { sources_.remove(source); }

void AudioSystem::lateFrame(Engine&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Voice>& next = nextVoices_;
    next.clear();
    walked_.clear();
    sources_.copyTo(walked_);
    for (Component* c : walked_) {
        auto* source = static_cast<AudioSource*>(c);
        if (!source->isPlaying()) {
            // Clears the playing flag of a source whose clip has run out.
            source->stop();
            continue;
        }
        const HandleTable::Id id = source->handleId();
        // A voice is matched by the source's handle and play count. A match keeps its position, so
        // the sound goes on without a break; a new play finds none and starts at 0.
        const auto same = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
            return v.index == id.index && v.generation == id.generation && v.serial == source->playCount();
        });
        Voice v = same != voices_.end()
                      ? std::move(*same)
                      : Voice{id.index, id.generation, source->playCount(), ClipSound::named(source->clip.name), 0.0,
                              source->length(), 1.0f, 1.0f, false, false};
        v.gain = clamp01(source->volume);
        // Clamping a NaN would leave it NaN and spoil the position, so a pitch that is not finite
        // plays at normal rate. A pitch of 0 holds the position still.
        v.pitch = std::isfinite(source->pitch) ? std::clamp(source->pitch, 0.0f, 8.0f) : 1.0f;
        v.loop = source->loop;
        next.push_back(std::move(v));
    }
    // Voices not carried over, such as those of stopped sources, go with the old list. Swapping
    // keeps the storage of both lists for reuse.
    voices_.swap(next);
}

void AudioSystem::sceneUnloading(Engine&, Scene&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
}

void AudioSystem::mix(float* stereoOut, int frames, int sampleRate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // At 48000 Hz a voice with pitch 2 moves 1/24000 s per output frame. An invalid rate gives a
    // step of 0 rather than a division by zero.
    const double step = sampleRate > 0 ? 1.0 / sampleRate : 0.0;
    for (int i = 0; i < frames; ++i) {
        float buses[2] = {0.0f, 0.0f};
        for (Voice& v : voices_) {
            if (v.finished) {
                continue;
            }
            buses[v.sound->bus() == ClipSound::Bus::Music ? 0 : 1] += v.gain * v.sound->sample(v.position);
            v.position += step * v.pitch;
            if (v.position >= v.length) {
                if (v.loop && v.length > 0.0f) {
                    // Keeps the overshoot, so the loop does not drift: position 2.25 in a 2 s clip
                    // continues at 0.25.
                    v.position = std::fmod(v.position, static_cast<double>(v.length));
                } else {
                    // At pitch 2 the sound ends after half the source's playing time. The finished
                    // voice stays listed, so lateFrame() matches it and does not start the sound
                    // again.
                    v.finished = true;
                }
            }
        }
        const float out = mixer_.process(buses[0] * volume_, buses[1] * volume_, sampleRate);
        // Output is interleaved, with the same mono sample left and right, so stereoOut must hold
        // 2 * frames floats.
        stereoOut[2 * i] = out;
        stereoOut[2 * i + 1] = out;
    }
}

AudioSystem& audio() { return Engine::current().system<AudioSystem>(); }

} // namespace eng
