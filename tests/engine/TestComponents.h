#pragma once
#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace testing_support {

// Everything the test components saw, as "label:moment" lines.
std::vector<std::string>& journal();
void registerTestComponents();

// Records every moment it receives.
class Recorder : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Recorder>& t);

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override;
    void lateUpdate() override { note("lateUpdate"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void onDestroy() override { note("onDestroy"); }
    void note(const std::string& moment) const { journal().push_back(label + ":" + moment); }

    std::string label;
    // On its first update: deactivates, destroys or activates these objects.
    eng::Ref<eng::Object> deactivateOnUpdate;
    eng::Ref<eng::Object> destroyOnUpdate;
    eng::Ref<eng::Object> activateOnUpdate;
    eng::Ref<eng::Object> target;
    int number = 7;
    float speed = 1.5f;
    std::vector<eng::Ref<eng::Object>> list;
    eng::Prefab spawn;
    int calls = 0;
    int hidden = 0;

    void Ping() { note("Ping"); ++calls; }
    void PingInt(int v) { note("PingInt " + std::to_string(v)); }
    // Uses `target` without checking it: stops at the first use when it is empty.
    void UseTarget()
    {
        note("before");
        target->setActive(false);
        note("after");
    }
    void Spawn();

private:
    bool updated_ = false;
};

// Starts routines on request.
class Waiter : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Waiter>& t);

    eng::Routine scaled();       // waits 1 s of scaled time
    eng::Routine real();         // waits 1 s of real time, three times with one wait object
    eng::Routine frames();       // waits one frame, twice
    eng::Routine endOfFrame();   // waits for the end of the frame
    eng::Routine missing();      // uses an empty reference after one frame
    eng::Ref<eng::Object> nothing;
};

} // namespace testing_support
