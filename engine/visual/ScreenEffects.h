#pragma once
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

namespace eng {

struct ScreenEffectsSettings {
    float sceneFadeSeconds; // a new scene comes in from black over this long
};

ScreenEffectsSettings defaultScreenEffectsSettings();

// Whole-screen feedback drawn over the picture: the fade from black after a scene change (not at
// the first scene) and short coloured flashes the game asks for (a life lost, a checkpoint, a
// purchase). Both run in real time, so a paused game still fades. Headless it only keeps state.
class ScreenEffects : public EngineSystem {
public:
    explicit ScreenEffects(ScreenEffectsSettings settings = defaultScreenEffectsSettings()) : settings_(settings) {}

    // `colour` over the screen at its alpha, fading out over `seconds`.
    void flash(const Vec4& colour, float seconds);
    // Black over the screen, fading out over `seconds`.
    void fadeFromBlack(float seconds);

    // What covers the screen now: black at fadeAlpha(), then the flash's colour at its alpha.
    float fadeAlpha() const;
    Vec4 flashColour() const;

    void lateFrame(Engine& engine) override;
    void sceneLoaded(Engine& engine, Scene& scene) override;

private:
    struct Veil {
        Vec4 colour{0.0f};
        float seconds = 0.0f;
        float left = 0.0f;
        // The share of its alpha still shown, easing out.
        float strength() const;
    };
    ScreenEffectsSettings settings_;
    Veil fade_;
    Veil flash_;
    bool hadScene_ = false;
};

// The current engine's ScreenEffects, or null where none is installed.
ScreenEffects* screenEffects();

} // namespace eng
