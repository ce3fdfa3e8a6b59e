/*
 * Watches one run-level character and reports the finishes, hurdle hits and checkpoints it touches
 * to GameManager. start() looks up the CharacterControllerScript, takes the first pose and
 * launches RecordSafePose(), which then refreshes tigerPos and tigerRotation at its own pace.
 * update() reads that pair back when the position stops being a number. onTriggerEnter() works
 * apart from this and uses a second routine, ReturnHurdle(), to bring a hit hurdle back.
 */
#include "game/runlevels/PlayerController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/character/CharacterControllerScript.h"
#include "game/runlevels/GameManager.h"

#include <cmath>

// The safe-pose wait is private state like any other field: tooling sees its length in seconds.
template <>
struct eng::FieldTraits<eng::WaitForSecondsRealtime> {
    // Only the seconds value is exchanged: writes and loads go to the float traits, so a wait
    // accepts whatever a float field accepts.
    static constexpr FieldKind kind = FieldKind::Float;
    static const char* typeName() { return "real-time wait"; }
    static Value toValue(const WaitForSecondsRealtime& v) { return static_cast<double>(v.seconds); }
    static bool fromValue(WaitForSecondsRealtime& out, const Value& v) { return FieldTraits<float>::fromValue(out.seconds, v); }
    static void load(WaitForSecondsRealtime& out, const nlohmann::json& j, LoadContext& ctx)
    {
        FieldTraits<float>::load(out.seconds, j, ctx);
    }
};

namespace game {

void PlayerController::reflect(eng::TypeBuilder<PlayerController>& t)
{
    t.state("tigerPos", &PlayerController::tigerPos)
        .state("tigerRotation", &PlayerController::tigerRotation)
        .state("animal", &PlayerController::animal)
        .state("secondsRealtime", &PlayerController::secondsRealtime);
}

void PlayerController::start()
{
    // Set before the routine starts, because RecordSafePose() reads animal->inAir.
    animal.set(getComponent<CharacterControllerScript>());
    // The start pose is the safe pose until the first record.
    tigerPos = object().position();
    tigerRotation = object().rotation();
    startRoutine(RecordSafePose());
}

eng::Routine PlayerController::RecordSafePose()
{
    secondsRealtime = eng::WaitForSecondsRealtime{kRecordPeriod};
    while (true) {
        co_await secondsRealtime;
        // A tick that falls in mid-air records nothing, so the older pose stays until a later tick
        // finds the character down.
        if (!animal->inAir) {
            tigerPos = object().position();
            tigerRotation = object().rotation();
        }
    }
}

void PlayerController::update()
{
    const eng::Vec3 position = object().position();
    // One NaN component is enough to restore the whole pose. NaN compares unequal even to itself,
    // so an ordinary comparison with a number would not find it.
    if (std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z)) {
        object().setPosition(tigerPos);
        object().setRotation(tigerRotation);
    }
}

void PlayerController::onTriggerEnter(eng::Collider& other)
{
    eng::Object& entered = other.object();
    if (entered.compareTag("stuntfinalposition")) {
        GameManager::Instance()->LevelComplete();
    }
    if (entered.compareTag("Hurdle")) {
        GameManager::Instance()->LevelFailed();
        entered.setActive(false);
        // A character taken out by the failed level cannot run the routine: the hurdle stays hidden.
        if (object().activeInHierarchy()) {
            eng::Ref<eng::Object> hurdle(&entered);
            hurdle.setFieldName("hurdle");
            startRoutine(ReturnHurdle(hurdle));
        }
    }
    if (entered.compareTag("checkpoint")) {
        entered.setActive(false);
        GameManager& manager = *GameManager::Instance();
        manager.CheckpointSound();
        if (!manager.Partical) {
            throw eng::MissingReference("GameManager.Partical");
        }
        engine().instantiate(manager.Partical, entered.position(), entered.rotation());
        manager.SetLastCheckPoint(entered);
    }
}

// Takes the Ref by value because the coroutine outlives the onTriggerEnter() call that starts it;
// a reference to that local would dangle after the wait.
eng::Routine PlayerController::ReturnHurdle(eng::Ref<eng::Object> hurdle)
{
    co_await eng::WaitForSeconds{kHurdleHiddenTime};
    hurdle->setActive(true);
}

} // namespace game
