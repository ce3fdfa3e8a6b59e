#pragma once
#include "engine/core/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace eng {

// An animated model's named parameters. There is no state machine: it keeps the values, which the
// renderer and the game read. A parameter comes into being when it is first set, with the kind of
// that set; reading a parameter that was never set gives 0 / false; a damped float starts from 0.
//
// A damped float is a critically damped spring pulling the value to the target, with its own
// velocity. Each call takes one exact step of dt = deltaTime: with ω = 2 / dampTime,
//   e = exp(-ω dt), c = value - target, k = (velocity + ω c) dt,
//   velocity = (velocity - ω k) e, value = target + (c + k) e,
// and the value is stopped at the target rather than passing it. From rest the value covers
// 1 - (1 + ωt) exp(-ωt) of the way in t seconds of calls, whatever the frame time: 59 % after one
// dampTime, 91 % after two.
class Animator : public Component {
public:
    enum class Kind { Float, Int, Bool, Trigger };

    static void reflect(TypeBuilder<Animator>& t);

    float speed = 1.0f;  // playback speed

    void setFloat(const std::string& name, float value);
    // Moves the parameter toward `value` over one step of `deltaTime` seconds; a dampTime of 0 or
    // less sets it at once.
    void setFloat(const std::string& name, float value, float dampTime, float deltaTime);
    void setInteger(const std::string& name, int value);
    void setBool(const std::string& name, bool value);
    // A trigger stays set until resetTrigger (no state machine consumes it).
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    float getFloat(const std::string& name) const;
    int getInteger(const std::string& name) const;
    bool getBool(const std::string& name) const;
    bool getTrigger(const std::string& name) const;
    // The parameter as a value (a decimal, an int or a bool), none when it was never set.
    Value parameter(const std::string& name) const;
    bool hasParameter(const std::string& name) const { return find(name) != nullptr; }

private:
    struct Parameter {
        Kind kind = Kind::Float;
        float number = 0.0f;
        int integer = 0;
        bool flag = false;      // a bool or trigger
        float velocity = 0.0f;  // of a damped float
    };
    struct Named {
        std::string name;
        Parameter value;
    };
    // The parameter, made anew (zero) when it is missing or of another kind.
    Parameter& slot(const std::string& name, Kind kind);
    const Parameter* find(const std::string& name) const;

    // A figure has a handful of parameters: a list compared by length first beats a tree of names.
    std::vector<Named> parameters_;
};

} // namespace eng
