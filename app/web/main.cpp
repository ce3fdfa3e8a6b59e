// The page's entry: starts the game once the page has laid out its files, runs a frame per
// animation frame, and takes the page's input through the functions below.
#include "app/GameSetup.h"
#include "app/web/WebGame.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "engine/ui/RectTransform.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::unique_ptr<app::WebGame> game;

EM_JS(void, pageFailed, (const char* why), { Module.gameFailed(UTF8ToString(why)); });
EM_JS(int, pageStepsByHand, (), { return Module.stepByHand ? 1 : 0; });

void animationFrame()
{
    if (!game->frame(emscripten_get_now())) {
        emscripten_cancel_main_loop();
    }
}

eng::Object* objectAt(const char* path)
{
    return game ? game->engine().scene().findByPath(path) : nullptr;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_pointer(int phase, double id, float x, float y, float dx, float dy)
{
    if (game) {
        game->pointer(phase, id, eng::Vec2(x, y), eng::Vec2(dx, dy));
    }
}

EMSCRIPTEN_KEEPALIVE void web_key(const char* code, int down)
{
    if (game) {
        game->key(code, down != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void web_tilt(float x)
{
    if (game) {
        game->tilt(x);
    }
}

EMSCRIPTEN_KEEPALIVE void web_hidden(int hidden)
{
    if (game) {
        game->setHidden(hidden != 0);
    }
}

// What the page's tests read and do.
EMSCRIPTEN_KEEPALIVE void web_step(int frames)
{
    if (game) {
        game->step(frames);
    }
}

EMSCRIPTEN_KEEPALIVE const char* web_scene()
{
    static std::string name;
    name = game ? game->engine().sceneName() : "";
    return name.c_str();
}

EMSCRIPTEN_KEEPALIVE float web_acceleration()
{
    auto* input = game ? game->engine().findSystem<eng::Input>() : nullptr;
    return input ? input->accelerationX() : 0.0f;
}

EMSCRIPTEN_KEEPALIVE int web_paused() { return game && game->paused() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int web_active(const char* path)
{
    const eng::Object* o = objectAt(path);
    return o && o->activeInHierarchy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int web_store_int(const char* key, int defaultValue)
{
    return game ? game->engine().store().getInt(key, defaultValue) : defaultValue;
}

EMSCRIPTEN_KEEPALIVE void web_store_set_int(const char* key, int value)
{
    if (game) {
        game->engine().store().setInt(key, value);
    }
}

EMSCRIPTEN_KEEPALIVE int web_load_scene(const char* name) { return game && game->engine().loadSceneNow(name) ? 1 : 0; }

// "x y z forward-x forward-y forward-z" of an object in the world, or "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* web_pose(const char* path)
{
    static char text[160];
    text[0] = '\0';
    if (const eng::Object* o = objectAt(path)) {
        const eng::Vec3 p = o->position();
        const eng::Vec3 f = o->forward();
        std::snprintf(text, sizeof text, "%g %g %g %g %g %g", p.x, p.y, p.z, f.x, f.y, f.z);
    }
    return text;
}

// The notice on screen: a link that cannot be opened here, else what was last shared ("" for none).
EMSCRIPTEN_KEEPALIVE const char* web_notice()
{
    static std::string text;
    text = game ? game->notice() : "";
    return text.c_str();
}

// "x y width height" of an interface element in canvas pixels, or "" when it has none.
EMSCRIPTEN_KEEPALIVE const char* web_rect(const char* path)
{
    static char text[96];
    text[0] = '\0';
    eng::Object* o = objectAt(path);
    const auto* rect = o ? o->getComponent<eng::RectTransform>() : nullptr;
    if (rect) {
        const eng::Rect r = rect->screenRect();
        std::snprintf(text, sizeof text, "%g %g %g %g", r.x, r.y, r.w, r.h);
    }
    return text;
}

} // extern "C"

int main()
{
    app::registerAllTypes();
    std::string error;
    game = app::WebGame::start(app::defaultWebGameSettings(), error);
    if (!game) {
        pageFailed(error.c_str());
        return 1;
    }
    if (!pageStepsByHand()) {
        emscripten_set_main_loop(animationFrame, 0, false);
    }
    return 0;
}
