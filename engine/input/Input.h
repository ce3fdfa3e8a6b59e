#pragma once
#include "engine/core/EngineSystem.h"
#include "engine/input/Key.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The player's input for the frame. Front ends and the scenario runner write it between frames;
// beginFrame turns what changed into this frame's down and up edges, which components read.
//
// Device axes: "Horizontal" and "Vertical" (-1 ... 1) take the larger in size of the value set with
// setDeviceAxis and the keys (arrows or WASD, raw -1, 0 or 1); "Mouse X" and "Mouse Y" are the
// pointer's movement as the front end sets it. The touch-input layer is separate: on-screen
// controls write its axes and held buttons.
class Input : public EngineSystem {
public:
    ~Input() override;

    // Reader side.
    bool getKeyDown(Key key) const { return keys_[index(key)].down; }
    bool getKey(Key key) const { return keys_[index(key)].held; }
    bool getKeyUp(Key key) const { return keys_[index(key)].up; }
    // A device axis by name; an unknown name reads 0 and is logged once.
    float getAxis(const std::string& name) const;
    float accelerationX() const { return accelerationX_; }

    // Writer side, between frames.
    void setKey(Key key, bool down) { keys_[index(key)].write(down); }
    // Sets one of the four device axes until it is set again; an unknown name is logged.
    void setDeviceAxis(const std::string& name, float value);
    void setAcceleration(float x) { accelerationX_ = x; }

    // The touch-input layer: any name, 0 / not held until written.
    float touchAxis(const std::string& name) const;
    bool touchButton(const std::string& name) const;
    // The touch button went down / up at the start of this frame.
    bool touchButtonDown(const std::string& name) const;
    bool touchButtonUp(const std::string& name) const;
    void setTouchAxis(const std::string& name, float value) { touchAxes_.at(name) = value; }
    void setTouchButton(const std::string& name, bool held) { touchButtons_.at(name).write(held); }

    void beginFrame(Engine& engine) override;

private:
    // One button over frames. A press and release between two frames still reads down and held for
    // one frame; every press since the last frame reads down, even one made while the button read held.
    struct Latch {
        bool live = false;          // as last written
        bool pressedSince = false;  // went down since the last frame began
        bool releasedSince = false; // went up since the last frame began
        bool held = false;
        bool down = false;
        bool up = false;
        void write(bool value);
        void step();
    };
    // Values by name, in the order the names were first written: a screen has a handful of
    // controls, and a list compared by length first beats a tree of names.
    template <class T>
    struct Named {
        std::vector<std::pair<std::string, T>> entries;
        const T* find(const std::string& name) const
        {
            for (const auto& [key, value] : entries) {
                if (key == name) {
                    return &value;
                }
            }
            return nullptr;
        }
        T& at(const std::string& name)
        {
            for (auto& [key, value] : entries) {
                if (key == name) {
                    return value;
                }
            }
            return entries.emplace_back(name, T{}).second;
        }
    };
    static size_t index(Key key) { return static_cast<size_t>(key); }
    const Latch* touchLatch(const std::string& name) const;
    float keyAxis(Key negative, Key negativeAlt, Key positive, Key positiveAlt) const;

    std::array<Latch, kKeyCount> keys_{};
    std::map<std::string, float> deviceAxes_;
    Named<float> touchAxes_;
    Named<Latch> touchButtons_;
    float accelerationX_ = 0.0f;
    mutable std::set<std::string> reportedAxes_;
};

// The current engine's Input system.
Input& input();

} // namespace eng
