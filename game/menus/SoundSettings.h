#pragma once
#include "engine/core/EngineSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Engine;
class Text;
}

namespace game {

// The settings dialog of the main menu: the sound switch, kept in the store under "SoundOn"
// (1 on, the default; 0 off).
class SoundSettings : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<SoundSettings>& t);

    eng::Ref<eng::Object> dialog;
    eng::Ref<eng::Object> menuButtons;
    eng::Ref<eng::Text> soundLabel; // "SOUND: ON" or "SOUND: OFF"

    // Whether the stored switch is on, and the engine's sound set to it.
    static bool soundOn(eng::Engine& engine);
    static void applyStored(eng::Engine& engine);

    void awake() override;

    void OpenSettings();
    void CloseSettings();
    void ToggleSound();

private:
    void showState();
};

// Sets the engine's sound to the stored switch whenever a scene goes live.
class SoundSwitch : public eng::EngineSystem {
public:
    void sceneLoaded(eng::Engine& engine, eng::Scene&) override { SoundSettings::applyStored(engine); }
};

} // namespace game
