/*
 * Connects the engine's built-in components and systems to the rest of the program. One function
 * fills the shared type registry, and the other gives a particular engine its systems. The
 * components rely on both: RectTransform, for one, asks the engine for its UiSystem to learn the
 * screen size.
 */
#include "engine/ui/ServiceTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PoseRig.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/SaveNotice.h"
#include "engine/ui/UiSystem.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/LensFlare.h"
#include "engine/visual/Light.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/ParticleSystem.h"
#include "engine/visual/ScreenEffects.h"
#include "engine/visual/ScreenFlash.h"
#include "engine/visual/TextMesh.h"

namespace eng {

void registerServiceTypes()
{
    // The flag is shared by the whole program, as the registry is, so setting up a second engine
    // does not add the types twice.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    TypeRegistry& r = TypeRegistry::get();
    // These strings are the type names that data refers to, such as the component in a
    // PersistentCall, so changing one breaks the scenes that use it.
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Slider>("Slider");
    r.add<Button>("Button");
    r.add<EventTrigger>("EventTrigger");
    r.add<OnScreenJoystick>("OnScreenJoystick");
    r.add<HoldButton>("HoldButton");
    r.add<BackKey>("BackKey");
    r.add<AudioSource>("AudioSource");
    r.add<Animator>("Animator");
    r.add<PoseRig>("PoseRig");
    r.add<Camera>("Camera");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ModelRenderer>("ModelRenderer");
    r.add<ParticleSystem>("ParticleSystem");
    r.add<LensFlare>("LensFlare");
    r.add<TextMesh>("TextMesh");
    r.add<Light>("Light");
    r.add<Environment>("Environment");
    r.add<ScreenFlash>("ScreenFlash");
}

// There is no guard here as there is for the types: each call adds a new set of systems.
void installServiceSystems(Engine& engine)
{
    engine.addSystem(std::make_unique<Input>());
    engine.addSystem(std::make_unique<UiSystem>());
    engine.addSystem(std::make_unique<ScreenEffects>());
    AudioSettings audio = defaultAudioSettings();
    // The path is taken from the settings now, so scenesDir has to be set before this call.
    audio.clipList = engine.settings().scenesDir / "clips.json";
    engine.addSystem(std::make_unique<AudioSystem>(audio));
    engine.addSystem(std::make_unique<SaveNotice>());
}

} // namespace eng
