#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

#include "engine/services/ServiceTest.h"

#include <cmath>

using namespace testing_support;

namespace {

class ServiceAudio : public ServiceTest {
protected:
    eng::AudioSystem& sound() { return engine->system<eng::AudioSystem>(); }

    // The largest sample size of a tenth of a second of mixed sound.
    float loudness()
    {
        std::vector<float> out(2 * 4410, 7.0f);
        sound().mix(out.data(), 4410, 44100);
        float peak = 0.0f;
        for (float s : out) {
            peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }

    static constexpr const char* kScene = R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "theme", "loop": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": false}]},
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false, "volume": 0.5}]}]})";
};

TEST_F(ServiceAudio, PlayingEndsAfterTheClipLengthInRealTime)
{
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

    click.clip = {};
    at("/Click").setActive(true);
    click.play();
    EXPECT_FALSE(click.isPlaying());
}

TEST_F(ServiceAudio, MixerPlaysTheSourcesAtTheirVolumes)
{
    ASSERT_TRUE(loadJson(kScene));
    component<eng::AudioSource>("/Music").stop();
    frames(1);
    EXPECT_EQ(loudness(), 0.0f);

    auto& horn = component<eng::AudioSource>("/Horn");
    horn.play();
    frames(1);
    const float half = loudness();
    EXPECT_GT(half, 0.05f);
    horn.volume = 1.0f;
    horn.play();
    frames(1);
    EXPECT_NEAR(loudness(), 2.0f * half, 0.02f);  // a new play starts the tone anew

    sound().setVolume(-2.0f);
    EXPECT_EQ(sound().volume(), 0.0f);
    EXPECT_EQ(loudness(), 0.0f);
    sound().setVolume(3.0f);
    EXPECT_EQ(sound().volume(), 1.0f);

    horn.stop();
    frames(1);
    EXPECT_EQ(loudness(), 0.0f);

    // The same clip name always makes the same sound; another name another one.
    eng::ClipTone a("horn"), b("horn"), c("click");
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 8000.0;
        EXPECT_EQ(a.sample(t), b.sample(t));
        differs = differs || a.sample(t) != c.sample(t);
    }
    EXPECT_TRUE(differs);
}

TEST_F(ServiceAudio, ClipListGivesLengths)
{
    scenes.write("clips.json", R"({"clips": {"click": 0.25, "theme": 42}})");
    EXPECT_TRUE(sound().loadClipList(scenes.path() / "clips.json", engine->log()));
    EXPECT_FLOAT_EQ(sound().clipLength("click"), 0.25f);
    EXPECT_FLOAT_EQ(sound().clipLength("theme"), 42.0f);
    EXPECT_FLOAT_EQ(sound().clipLength("anything"), 1.0f);

    scenes.write("bad.json", R"({"clips": {"click": "long"}})");
    EXPECT_FALSE(sound().loadClipList(scenes.path() / "bad.json", engine->log()));
    EXPECT_TRUE(logHas("'click' needs a length in seconds"));
    EXPECT_FLOAT_EQ(sound().clipLength("click"), 0.25f);
}

} // namespace
