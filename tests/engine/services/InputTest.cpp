/*
 * Checks how writes made between frames come out as what a frame reads: key and touch button
 * edges, device axes and key names. The tests write input first, run frames through the fixture,
 * then read the state of the frame just run, so a press has to be followed by a frame before its
 * edge can be checked. One engine lasts a whole test, so the table tests clear what the row before
 * left behind.
 */
#include "engine/input/Input.h"

#include "engine/services/ServiceTest.h"

using namespace testing_support;
using eng::Key;

namespace {

class ServiceInput : public ServiceTest {
protected:
    eng::Input& in() { return engine->system<eng::Input>(); }
    // The edges and held state the frame just run saw.
    std::string keyState(Key k)
    {
        // Three places in the order down, held, up, with a dash for what is not set. A fresh press
        // reads "DH-" and the frame after a release "--U".
        return std::string(in().getKeyDown(k) ? "D" : "-") + (in().getKey(k) ? "H" : "-") + (in().getKeyUp(k) ? "U" : "-");
    }
};

TEST_F(ServiceInput, KeyEdgesLastOneFrame)
{
    in().setKey(Key::Space, true);
    frames(1);
    EXPECT_EQ(keyState(Key::Space), "DH-");
    frames(1);
    EXPECT_EQ(keyState(Key::Space), "-H-");
    in().setKey(Key::Space, false);
    frames(1);
    EXPECT_EQ(keyState(Key::Space), "--U");
    frames(1);
    EXPECT_EQ(keyState(Key::Space), "---");
    EXPECT_EQ(keyState(Key::Escape), "---");

    // Down and up between two frames: still one frame down, then one frame up.
    in().setKey(Key::Escape, true);
    in().setKey(Key::Escape, false);
    frames(1);
    EXPECT_EQ(keyState(Key::Escape), "DH-");
    frames(1);
    EXPECT_EQ(keyState(Key::Escape), "--U");
}

TEST_F(ServiceInput, TouchButtonTapBetweenFramesCounts)
{
    in().setTouchButton("Jump", true);
    in().setTouchButton("Jump", false);
    frames(1);
    EXPECT_TRUE(in().touchButton("Jump"));
    EXPECT_TRUE(in().touchButtonDown("Jump"));
    frames(1);
    EXPECT_FALSE(in().touchButton("Jump"));
    EXPECT_TRUE(in().touchButtonUp("Jump"));
    // A button and an axis that nothing has written read as not held and 0.
    EXPECT_FALSE(in().touchButton("Sprint"));
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 0.0f);
}

// Writes between frames (d: down, u: up), one group per frame gap, and what each frame then reads.
TEST_F(ServiceInput, EveryPressBetweenFramesReadsDownOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> reads;
    };
    // In the second row the first tap's up is still owed when the second tap arrives, so frame 2
    // reads both edges, "DHU", and the second up falls to frame 3.
    const std::vector<Case> cases = {
        {"one tap", {"du", ""}, {"DH-", "--U"}},
        {"a tap in each of two gaps", {"du", "du", ""}, {"DH-", "DHU", "--U"}},
        {"released and pressed again in one gap", {"d", "ud", "u"}, {"DH-", "DHU", "--U"}},
        {"a double tap in one gap is one press", {"dudu", ""}, {"DH-", "--U"}},
        {"held across frames", {"d", "", "u"}, {"DH-", "-H-", "--U"}},
    };
    for (const Case& c : cases) {
        in().setKey(Key::Space, false);
        in().setTouchButton("Jump", false);
        // Two frames, so that an up edge from the release above is delivered in the first and gone
        // by the second. Otherwise it could show up in the row's first read.
        frames(2);
        for (size_t i = 0; i < c.writes.size(); ++i) {
            for (char w : c.writes[i]) {
                in().setKey(Key::Space, w == 'd');
                in().setTouchButton("Jump", w == 'd');
            }
            // An empty group still runs a frame, which gives a late up its turn to be read. So
            // reads needs an entry for each group of writes.
            frames(1);
            EXPECT_EQ(keyState(Key::Space), c.reads[i]) << c.name << ", frame " << i + 1;
            const std::string touch = std::string(in().touchButtonDown("Jump") ? "D" : "-") +
                                      (in().touchButton("Jump") ? "H" : "-") + (in().touchButtonUp("Jump") ? "U" : "-");
            EXPECT_EQ(touch, c.reads[i]) << c.name << ", touch, frame " << i + 1;
        }
    }
}

TEST_F(ServiceInput, DeviceAxesFromKeysAndFromTheFrontEnd)
{
    struct Case {
        std::vector<Key> held;
        float set;  // device "Horizontal" as the front end sets it
        float expected;
    };
    // Opposite keys cancel: LeftArrow gives -1 and D gives 1, so together they read 0.
    const std::vector<Case> cases = {
        {{}, 0.0f, 0.0f},
        {{Key::RightArrow}, 0.0f, 1.0f},
        {{Key::A}, 0.0f, -1.0f},
        {{Key::LeftArrow, Key::D}, 0.0f, 0.0f},
        {{}, 0.4f, 0.4f},
        {{Key::LeftArrow}, 0.4f, -1.0f},  // the larger in size wins
        {{}, -3.0f, -1.0f},               // kept in -1 ... 1
    };
    for (const Case& c : cases) {
        // Keys stay held until released. Without this the RightArrow of one row would cancel the A
        // of the next, and that row would read 0 instead of -1.
        for (int k = 0; k < eng::kKeyCount; ++k) {
            in().setKey(static_cast<Key>(k), false);
        }
        for (Key k : c.held) {
            in().setKey(k, true);
        }
        in().setDeviceAxis("Horizontal", c.set);
        frames(1);
        EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), c.expected) << "set " << c.set << ", keys " << c.held.size();
    }
    in().setKey(Key::W, true);
    // A mouse axis is not kept in -1 ... 1 as "Horizontal" is: 12.5 comes back whole.
    in().setDeviceAxis("Mouse X", 12.5f);
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse X"), 12.5f);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse Y"), 0.0f);

    // An unknown axis reads 0, and two reads of it leave one line in the log, not one per read.
    EXPECT_FLOAT_EQ(in().getAxis("Steering"), 0.0f);
    EXPECT_FLOAT_EQ(in().getAxis("Steering"), 0.0f);
    EXPECT_EQ(logCount("no axis named 'Steering'"), 1u);
}

TEST_F(ServiceInput, KeyNamesMatchTheKeys)
{
    // The round trip also shows that no two keys share a name, since one of them would then come
    // back as the other.
    for (int k = 0; k < eng::kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        EXPECT_EQ(eng::keyFromName(eng::keyName(key)), key) << eng::keyName(key);
    }
    EXPECT_EQ(eng::keyFromName("LeftArrow"), Key::LeftArrow);
    EXPECT_EQ(eng::keyFromName("F3"), Key::F3);
    EXPECT_EQ(eng::keyFromName("Return"), Key::Return);
    // Lookup minds case, and a name that matches no key gives a result that tests false.
    EXPECT_FALSE(eng::keyFromName("escape"));
    EXPECT_FALSE(eng::keyFromName(""));
}

} // namespace
