/*
 * Tests sound from the scene down to single samples. Sources are loaded from JSON and timed by
 * running frames, while mixed samples are pulled straight from the audio system, so no sound
 * device is needed to judge them. After a source starts, stops or changes pitch, the tests run a
 * frame before they mix, so that the mixer sees the new state. Other tests skip the engine and
 * sample clip sounds or feed the limiter directly, checking loop joins, exact sample bits and
 * peaks.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSound.h"
#include "engine/audio/Mixer.h"

#include "engine/services/ServiceTest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace testing_support;

namespace {

// Holds the helpers and the scene the source tests share; a test loads the scene itself, after
// setting any clip lengths it needs.
class ServiceAudio : public ServiceTest {
protected:
    eng::AudioSystem& sound() { return engine->system<eng::AudioSystem>(); }

    // The largest sample size of a tenth of a second of mixed sound.
    float loudness()
    {
        // Two floats per frame, 4410 frames at 44100 a second. The filling of 7 shows up as the
        // peak if mix() leaves a sample unwritten, so a silent result really was written.
        std::vector<float> out(2 * 4410, 7.0f);
        sound().mix(out.data(), 4410, 44100);
        float peak = 0.0f;
        for (float s : out) {
            peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }

    // Music starts on loading, since playOnAwake is left out there; the other two wait for play().
    // Horn's volume of 0.5 is what the mixer test later doubles.
    static constexpr const char* kScene = R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "theme", "loop": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": false}]},
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false, "volume": 0.5}]}]})";
};

TEST_F(ServiceAudio, PlayingEndsAfterTheClipLengthInRealTime)
{
    // 0.5 s is 30 frames at 60 a second, hence still playing after 29 and ended after one more.
    sound().setClipLength("click", 0.5f);
    ASSERT_TRUE(loadJson(kScene));
    auto& click = component<eng::AudioSource>("/Click");
    EXPECT_FALSE(click.isPlaying());
    EXPECT_EQ(click.playCount(), 0);

    click.play();
    EXPECT_TRUE(click.isPlaying());
    engine->setTimeScale(0.0f);  // the game is paused; the sound is not
    frames(29);
    EXPECT_TRUE(click.isPlaying());
    frames(1);
    EXPECT_FALSE(click.isPlaying());
    EXPECT_EQ(click.playCount(), 1);

    // play() again starts from the beginning, mid-way too.
    click.play();
    // 20 frames and then 29 make 49, well past the 30 the clip lasts. It still plays because the
    // second play() set its clock back.
    frames(20);
    click.play();
    frames(29);
    EXPECT_TRUE(click.isPlaying());
    frames(1);
    EXPECT_FALSE(click.isPlaying());
    EXPECT_EQ(click.playCount(), 3);

    click.play();
    click.stop();
    EXPECT_FALSE(click.isPlaying());
    // The count goes up when a play starts, so stopping at once does not take it back.
    EXPECT_EQ(click.playCount(), 4);

    // Unknown names get the default length of 1 s; a looping source keeps playing.
    auto& horn = component<eng::AudioSource>("/Horn");
    horn.play();
    frames(59);
    EXPECT_TRUE(horn.isPlaying());
    frames(1);
    EXPECT_FALSE(horn.isPlaying());
    auto& music = component<eng::AudioSource>("/Music");
    EXPECT_TRUE(music.isPlaying());
    // About 140 frames have run, over 2 s, and the clip's default length is 1 s. Going round the
    // loop is not counted as a new play.
    EXPECT_EQ(music.playCount(), 1);
}

TEST_F(ServiceAudio, DisabledSourceStopsAndCannotPlay)
{
    ASSERT_TRUE(loadJson(kScene));
    auto& music = component<eng::AudioSource>("/Music");
    auto& click = component<eng::AudioSource>("/Click");
    ASSERT_TRUE(music.isPlaying());

    music.setEnabled(false);
    EXPECT_FALSE(music.isPlaying());
    // A refused play must not be counted either, so the count stays at 1 until the source is
    // enabled again.
    music.play();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.playCount(), 1);
    music.setEnabled(true);  // plays on becoming enabled again
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.playCount(), 2);

    at("/Click").setActive(false);
    click.play();
    EXPECT_FALSE(click.isPlaying());
    EXPECT_EQ(click.playCount(), 0);

    // Emptied while the object is inactive. Once it is active again the missing clip is the one
    // thing left to stop play().
    click.clip = {};
    at("/Click").setActive(true);
    click.play();
    EXPECT_FALSE(click.isPlaying());
}

TEST_F(ServiceAudio, MixerPlaysTheSourcesAtTheirVolumes)
{
    ASSERT_TRUE(loadJson(kScene));
    // Music started with the scene and would otherwise cover the silence expected next.
    component<eng::AudioSource>("/Music").stop();
    frames(1);
    EXPECT_EQ(loudness(), 0.0f);

    auto& horn = component<eng::AudioSource>("/Horn");
    horn.play();
    frames(1);
    const float half = loudness();
    // A floor for the first measurement: with near silence, the doubling checked below would pass
    // without meaning anything.
    EXPECT_GT(half, 0.05f);
    horn.volume = 1.0f;
    // Started again so that both measurements cover the same stretch of the tone and differ just
    // in volume.
    horn.play();
    frames(1);
    EXPECT_NEAR(loudness(), 2.0f * half, 0.02f);  // a new play starts the tone anew

    // Volume is held to 0 through 1: -2 becomes 0 and silences the playing horn, 3 becomes 1.
    sound().setVolume(-2.0f);
    EXPECT_EQ(sound().volume(), 0.0f);
    EXPECT_EQ(loudness(), 0.0f);
    sound().setVolume(3.0f);
    EXPECT_EQ(sound().volume(), 1.0f);

    // The volume is back at 1 here, so the silence comes from the stop.
    horn.stop();
    frames(1);
    EXPECT_EQ(loudness(), 0.0f);

    // The same clip name always makes the same sound; another name another one.
    eng::ClipTone a("horn"), b("horn"), c("click");
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 8000.0;
        EXPECT_EQ(a.sample(t), b.sample(t));
        // One differing sample in the quarter second is enough for another name, while the same
        // name must agree at each of the 2000.
        differs = differs || a.sample(t) != c.sample(t);
    }
    EXPECT_TRUE(differs);
}

// Mixed samples of `seconds` of sound, the left channel.
std::vector<float> mixed(eng::AudioSystem& sound, double seconds)
{
    const int frames = static_cast<int>(seconds * 44100.0);
    std::vector<float> out(2 * static_cast<size_t>(frames));
    sound.mix(out.data(), frames, 44100);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // Left and right alternate, so the left sample of frame 3 is at index 6.
        left[static_cast<size_t>(i)] = out[2 * static_cast<size_t>(i)];
    }
    return left;
}

// The largest distance from zero on either side; an empty list gives 0.
float peakOf(const std::vector<float>& v)
{
    float p = 0.0f;
    for (float x : v) {
        p = std::max(p, std::fabs(x));
    }
    return p;
}

// Loudness as 10 log10 of the mean square, which equals 20 log10 of the RMS: a steady 0.1 has a
// mean square of 0.01 and gives -20. Pure silence gives minus infinity, and the list must not be
// empty.
double dbfsRms(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v) {
        sum += static_cast<double>(x) * x;
    }
    return 10.0 * std::log10(sum / static_cast<double>(v.size()));
}

// A run level's sources: its music as the level plays it, and every effect.
constexpr const char* kLevelSounds = R"({"objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "runmusic", "loop": true, "volume": 0.7}]},
  {"name": "roar", "components": [{"type": "AudioSource", "clip": "roar", "playOnAwake": false}]},
  {"name": "checkpoint", "components": [{"type": "AudioSource", "clip": "checkpoint", "playOnAwake": false}]},
  {"name": "levelcomplete", "components": [{"type": "AudioSource", "clip": "levelcomplete", "playOnAwake": false}]},
  {"name": "levelfailed", "components": [{"type": "AudioSource", "clip": "levelfailed", "playOnAwake": false}]},
  {"name": "buttonclick", "components": [{"type": "AudioSource", "clip": "buttonclick", "playOnAwake": false}]},
  {"name": "jump", "components": [{"type": "AudioSource", "clip": "jump", "playOnAwake": false}]},
  {"name": "land", "components": [{"type": "AudioSource", "clip": "land", "playOnAwake": false}]},
  {"name": "nitro", "components": [{"type": "AudioSource", "clip": "nitro", "playOnAwake": false}]}]})";

TEST_F(ServiceAudio, MusicSitsWellBelowTheEffectsAndNothingClips)
{
    ASSERT_TRUE(loadJson(kLevelSounds));
    const char* effects[] = {"roar", "checkpoint", "levelcomplete", "levelfailed", "buttonclick", "jump", "land", "nitro"};
    for (const char* name : effects) {
        // Gives the source the sound's real length; with the default of 1 s a longer effect would
        // be cut off before its end.
        sound().setClipLength(name, static_cast<float>(eng::ClipSound::named(name)->seconds()));
    }
    sound().setClipLength("runmusic", 30.0f);
    frames(1);
    // 8 s fits well inside the 30 s set above, and averaging that long evens out loud and quiet
    // passages.
    const std::vector<float> music = mixed(sound(), 8.0);
    const double level = dbfsRms(music);
    EXPECT_GT(level, -24.0);
    EXPECT_LT(level, -17.0) << "the music plays around -20 dBFS RMS";
    component<eng::AudioSource>("/Music").stop();

    // Each effect alone peaks near the same height, far above the music's loudness.
    for (const char* name : effects) {
        component<eng::AudioSource>(std::string("/") + name).play();
        frames(1);
        const float peak = peakOf(mixed(sound(), eng::ClipSound::named(name)->seconds()));
        EXPECT_NEAR(peak, eng::ClipSound::kEffectPeak, 0.06f) << name;
        // Compares a peak with an average level. With the music at -20, an effect has to peak
        // above -8 dBFS, about 0.4 of full scale.
        EXPECT_GT(20.0 * std::log10(peak), level + 12.0) << name;
        // Stopped before the next effect starts, so that each one is measured alone.
        component<eng::AudioSource>(std::string("/") + name).stop();
    }

    // All of them at once over the music: the limiter keeps every sample under full scale.
    component<eng::AudioSource>("/Music").play();
    for (const char* name : effects) {
        component<eng::AudioSource>(std::string("/") + name).play();
    }
    frames(1);
    const std::vector<float> all = mixed(sound(), 2.5);
    const auto clipped = std::count_if(all.begin(), all.end(), [](float x) { return std::fabs(x) >= 0.999f; });
    EXPECT_EQ(clipped, 0);
    // The small margin is for float rounding. The check after it makes sure the mix was held down
    // and not just turned off.
    EXPECT_LE(peakOf(all), eng::defaultMixerSettings().ceiling + 1e-6f);
    EXPECT_GT(peakOf(all), 0.6f) << "limited, not silenced";

    // Muting acts on the output alone: samples are exactly 0 while the sources keep their playing
    // state, so sound returns without a new play.
    sound().setMuted(true);
    EXPECT_EQ(peakOf(mixed(sound(), 0.1)), 0.0f) << "sound off";
    EXPECT_TRUE(component<eng::AudioSource>("/Music").isPlaying()) << "the sources play on";
    sound().setMuted(false);
    EXPECT_GT(peakOf(mixed(sound(), 0.1)), 0.0f);
}

TEST(ClipSound, EverySoundTheGamePlaysIsItsOwnAndLoopsJoinSeamlessly)
{
    struct Case {
        const char* name;
        eng::ClipSound::Bus bus;
        bool loops;
    };
    using Bus = eng::ClipSound::Bus;
    const Case cases[] = {
        {"menumusic", Bus::Music, true},    {"runmusic", Bus::Music, true},       {"drivemusic", Bus::Music, true},
        {"engine", Bus::Effects, true},     {"skid", Bus::Effects, true},         {"nitro", Bus::Effects, false},
        {"roar", Bus::Effects, false},      {"checkpoint", Bus::Effects, false},  {"levelcomplete", Bus::Effects, false},
        {"levelfailed", Bus::Effects, false}, {"buttonclick", Bus::Effects, false}, {"jump", Bus::Effects, false},
        {"land", Bus::Effects, false},
    };
    // The time of one sample at 44100 a second, used as the step between neighbours.
    constexpr double h = 1.0 / 44100.0;
    for (const Case& c : cases) {
        const auto sound = eng::ClipSound::named(c.name);
        EXPECT_TRUE(sound->known()) << c.name;
        EXPECT_EQ(sound->bus(), c.bus) << c.name;
        // Asking for the same name twice has to return the same object, not an equal copy.
        EXPECT_EQ(sound.get(), eng::ClipSound::named(c.name).get()) << "made once";
        if (!c.loops) {
            continue;
        }
        // The step across the loop's end is no larger than the steps inside it.
        double largest = 0.0;
        // Finds the largest jump between neighbouring samples, looking at 4 s at most to keep long
        // music quick to check.
        for (double t = 0.0; t < std::min(sound->seconds(), 4.0); t += h) {
            largest = std::max(largest, static_cast<double>(std::fabs(sound->sample(t + h) - sound->sample(t))));
        }
        // When the loop repeats, the sample one step before the end is followed by the one at 0. A
        // jump there far above those inside the clip would be heard as a click.
        const double join = std::fabs(sound->sample(0.0) - sound->sample(sound->seconds() - h));
        EXPECT_LE(join, 1.5 * largest) << c.name;
    }
    // A name without a sound of its own still gives a usable object, marked as not known.
    EXPECT_FALSE(eng::ClipSound::named("theme")->known());
}

TEST(ClipSound, SoundsAsMadeBeforeLevellingWasDeferredToTheFirstSample)
{
    // Hashes of 4,096 samples across each clip, taken when every clip was levelled as it was made.
    struct Case {
        const char* name;
        uint32_t hash;
    };
    const Case cases[] = {
        {"menumusic", 0x0f30053cu}, {"runmusic", 0xe75b166bu},   {"drivemusic", 0xe67644efu},  {"engine", 0x5f8e64c2u},
        {"skid", 0x128472deu},      {"nitro", 0xe6a1c1f7u},      {"roar", 0xd9cde9ffu},        {"checkpoint", 0x9fe9a656u},
        {"levelcomplete", 0xc24f9a35u}, {"levelfailed", 0x434d90beu}, {"buttonclick", 0x127e75fbu}, {"jump", 0x8acad45du},
        {"land", 0x16309e79u},      {"theme", 0xd724f06bu},
    };
    for (const Case& c : cases) {
        // Made directly instead of through named(), so the hash starts from a sound that has not
        // been sampled yet.
        const eng::ClipSound sound(c.name);
        uint32_t h = 2166136261u;
        for (int i = 0; i < 4096; ++i) {
            // Spreads the samples over the clip and stops short of its end: for a 2 s clip, i =
            // 1024 is at 0.5 s.
            const float v = sound.sample(sound.seconds() * i / 4096.0);
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            // Takes in the sample's 32 bits, then multiplies with unsigned wrap-around, so a
            // change in one bit or in the order of samples alters the result. Any intended change
            // to a sound needs a new hash in the table.
            h = (h ^ bits) * 16777619u;
        }
        EXPECT_EQ(h, c.hash) << c.name;
    }
}

TEST_F(ServiceAudio, PitchRaisesTheEngineSound)
{
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Engine", "components": [{"type": "AudioSource", "clip": "engine", "loop": true}]}]})"));
    // Estimates pitch by counting sign changes in one second: a plain 100 Hz tone gives about 200.
    // The frame run first lets a new pitch reach the mixer.
    const auto crossings = [this] {
        frames(1);
        const std::vector<float> v = mixed(sound(), 1.0);
        int n = 0;
        for (size_t i = 1; i < v.size(); ++i) {
            n += (v[i - 1] < 0.0f) != (v[i] < 0.0f) ? 1 : 0;
        }
        return n;
    };
    const int idle = crossings();
    component<eng::AudioSource>("/Engine").pitch = 2.0f;
    const int fast = crossings();
    // Twice the pitch should give about twice the crossings. The tolerance allows a ratio from
    // 1.75 to 2.25, as the sound is not a pure tone.
    EXPECT_NEAR(static_cast<double>(fast) / idle, 2.0, 0.25);
}

TEST(Mixer, TheLimiterHoldsPeaksUnderTheCeilingAndLetsGoAfterwards)
{
    eng::Mixer mixer;
    const float ceiling = eng::defaultMixerSettings().ceiling;
    // Quiet sound passes unchanged.
    for (int i = 0; i < 1000; ++i) {
        const float x = 0.3f * std::sin(i * 0.05f);
        EXPECT_FLOAT_EQ(mixer.process(x, 0.0f, 44100), x);
    }
    // Three times too loud for half a second: never past the ceiling.
    float peak = 0.0f;
    // 22050 samples are half a second. Both inputs peak together, 1.5 and 1.5 making 3, and the
    // gain has to come down below one half.
    for (int i = 0; i < 22050; ++i) {
        peak = std::max(peak, std::fabs(mixer.process(1.5f * std::sin(i * 0.05f), 1.5f * std::sin(i * 0.05f), 44100)));
    }
    EXPECT_LE(peak, ceiling);
    // The lower bound makes sure the limiter does not turn the sound down much further than it
    // must.
    EXPECT_GT(peak, 0.8f * ceiling);
    EXPECT_LT(mixer.gain(), 0.5f);
    // A second of quiet later it is back to full gain.
    for (int i = 0; i < 44100; ++i) {
        mixer.process(0.1f * std::sin(i * 0.05f), 0.0f, 44100);
    }
    // The gain has to recover by itself; otherwise one loud moment would leave later sound
    // quieter.
    EXPECT_GT(mixer.gain(), 0.98f);
    // A NaN must come out as silence and not spread into the output.
    EXPECT_EQ(mixer.process(std::nanf(""), 0.0f, 44100), 0.0f);
}

TEST_F(ServiceAudio, ClipListGivesLengths)
{
    scenes.write("clips.json", R"({"clips": {"click": 0.25, "theme": 42}})");
    EXPECT_TRUE(sound().loadClipList(scenes.path() / "clips.json", engine->log()));
    EXPECT_FLOAT_EQ(sound().clipLength("click"), 0.25f);
    EXPECT_FLOAT_EQ(sound().clipLength("theme"), 42.0f);
    // A name missing from the list falls back to the default of 1 s.
    EXPECT_FLOAT_EQ(sound().clipLength("anything"), 1.0f);

    // A length given as text is refused, with a message that names the clip.
    scenes.write("bad.json", R"({"clips": {"click": "long"}})");
    EXPECT_FALSE(sound().loadClipList(scenes.path() / "bad.json", engine->log()));
    EXPECT_TRUE(logHas("'click' needs a length in seconds"));
    // The failed load leaves the length from the earlier list in place.
    EXPECT_FLOAT_EQ(sound().clipLength("click"), 0.25f);
}

} // namespace
