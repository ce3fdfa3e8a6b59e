/*
 * Runs two independent countdowns, one for the scene fade and one for the flash. Starting either
 * replaces its predecessor, lateFrame runs them down in unscaled time, and the getters derive the
 * current alpha from what is left.
 */
#include "engine/visual/ScreenEffects.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace eng {

ScreenEffectsSettings defaultScreenEffectsSettings()
{
    ScreenEffectsSettings s;
    s.sceneFadeSeconds = 0.4f;
    return s;
}

float ScreenEffects::Veil::strength() const
{
    if (left <= 0.0f || seconds <= 0.0f) {
        return 0.0f;
    }
    const float t = std::clamp(left / seconds, 0.0f, 1.0f);
    // Smoothstep, level at both ends: with a quarter of the time left the strength is 0.0625 ×
    // 2.5, about 0.156.
    return t * t * (3.0f - 2.0f * t);
}

void ScreenEffects::flash(const Vec4& colour, float seconds)
{
    flash_ = Veil{colour, seconds, seconds};
}

void ScreenEffects::fadeFromBlack(float seconds)
{
    fade_ = Veil{Vec4(0.0f, 0.0f, 0.0f, 1.0f), seconds, seconds};
}

float ScreenEffects::fadeAlpha() const { return fade_.colour.w * fade_.strength(); }

Vec4 ScreenEffects::flashColour() const
{
    Vec4 c = flash_.colour;
    c.w *= flash_.strength();
    return c;
}

void ScreenEffects::lateFrame(Engine& engine)
{
    const float dt = engine.clock().unscaledDeltaTime;
    fade_.left = std::max(0.0f, fade_.left - dt);
    flash_.left = std::max(0.0f, flash_.left - dt);
}

void ScreenEffects::sceneLoaded(Engine&, Scene&)
{
    // A flash from the previous scene must not show over the new one.
    flash_.left = 0.0f;
    if (hadScene_) {
        fadeFromBlack(settings_.sceneFadeSeconds);
    }
    hadScene_ = true;
}

ScreenEffects* screenEffects() { return Engine::current().findSystem<ScreenEffects>(); }

} // namespace eng
