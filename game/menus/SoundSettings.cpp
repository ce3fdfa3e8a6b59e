/*
 * Keeps the sound switch in the store and applies it to the audio system as a mute. Both the mute
 * and the label text are worked out from the stored number, so they agree after each change.
 */
#include "game/menus/SoundSettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonClick.h"
#include "game/runlevels/SavedKeys.h"

namespace game {

void SoundSettings::reflect(eng::TypeBuilder<SoundSettings>& t)
{
    t.field("dialog", &SoundSettings::dialog)
        .field("menuButtons", &SoundSettings::menuButtons)
        .field("soundLabel", &SoundSettings::soundLabel)
        .op("OpenSettings", &SoundSettings::OpenSettings)
        .op("CloseSettings", &SoundSettings::CloseSettings)
        .op("ToggleSound", &SoundSettings::ToggleSound);
}

// Any number other than 0 counts as on.
bool SoundSettings::soundOn(eng::Engine& engine) { return keys::SoundOn.read(engine.store(), 1) != 0; }

void SoundSettings::applyStored(eng::Engine& engine)
{
    // Without an audio system only the muting is skipped; the stored choice stays.
    if (auto* audio = engine.findSystem<eng::AudioSystem>()) {
        audio->setMuted(!soundOn(engine));
    }
}

void SoundSettings::awake()
{
    applyStored(engine());
    // The label is optional here, so a component without one can still apply the stored mute.
    if (soundLabel) {
        showState();
    }
}

void SoundSettings::showState() { soundLabel->setText(soundOn(engine()) ? "SOUND: ON" : "SOUND: OFF"); }

void SoundSettings::OpenSettings()
{
    playButtonClick(engine());
    menuButtons->setActive(false);
    dialog->setActive(true);
}

void SoundSettings::CloseSettings()
{
    playButtonClick(engine());
    dialog->setActive(false);
    menuButtons->setActive(true);
}

void SoundSettings::ToggleSound()
{
    // The write comes first because applyStored() and showState() read the store again.
    keys::SoundOn.write(engine().store(), soundOn(engine()) ? 0 : 1);
    applyStored(engine());
    playButtonClick(engine());
    showState();
}

} // namespace game
