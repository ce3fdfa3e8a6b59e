/*
 * Follows one scene load in a coroutine that resumes each frame.
 */
#include "game/menus/LoadingRoutine.h"

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"

namespace game {

// The coroutine owns its copy of target, but slider is a reference, so the component holding it
// must outlive the load.
eng::Routine loadWithProgress(SceneTarget target, const eng::Ref<eng::Slider>& slider)
{
    eng::Engine& engine = eng::Engine::current();
    const std::shared_ptr<eng::AsyncLoad> load = std::holds_alternative<std::string>(target)
                                                     ? engine.loadSceneAsync(std::get<std::string>(target))
                                                     : engine.loadSceneAsync(std::get<int>(target));
    load->allowSceneActivation = true;
    while (!load->isDone()) {
        slider->setValue(load->progress() * 100.0f);
        co_await eng::NextFrame{};
    }
}

} // namespace game
