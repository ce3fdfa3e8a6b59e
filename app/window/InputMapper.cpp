/*
 * Translates SDL's mouse, finger and key events into calls on the shared input feed, with each
 * position converted to drawable pixels. Mouse events come in window units and are scaled by
 * pixelsPerUnit_; finger events come as fractions of the window and are multiplied by its size in
 * pixels. setSizes therefore has to run before the events of a frame are handled, or positions
 * follow an outdated size.
 */
#include "app/window/InputMapper.h"

namespace app {

std::optional<eng::Key> keyFor(SDL_Keycode key)
{
    using eng::Key;
    switch (key) {
    case SDLK_ESCAPE:
    // SDLK_AC_BACK is the back button of Android devices, so it acts as Escape.
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_f:
        return Key::F;
    case SDLK_w:
        return Key::W;
    case SDLK_a:
        return Key::A;
    case SDLK_s:
        return Key::S;
    case SDLK_d:
        return Key::D;
    case SDLK_r:
        return Key::R;
    case SDLK_g:
        return Key::G;
    case SDLK_LEFT:
        return Key::LeftArrow;
    case SDLK_RIGHT:
        return Key::RightArrow;
    case SDLK_UP:
        return Key::UpArrow;
    case SDLK_DOWN:
        return Key::DownArrow;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_LCTRL:
        return Key::LeftControl;
    case SDLK_RCTRL:
        return Key::RightControl;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_F3:
        return Key::F3;
    default:
        return std::nullopt;
    }
}

void InputMapper::setSizes(eng::Vec2 pixels, eng::Vec2 windowUnits)
{
    pixels_ = pixels;
    // A zero window size would divide by zero, so the last ratio is kept.
    if (windowUnits.x > 0.0f && windowUnits.y > 0.0f) {
        // A 1280x720 window with 2560x1440 pixels gives a ratio of 2, so a click at 100,50 becomes
        // 200,100.
        pixelsPerUnit_ = pixels / windowUnits;
    }
}

eng::Vec2 InputMapper::toPixels(int x, int y) const
{
    return eng::Vec2(static_cast<float>(x), static_cast<float>(y)) * pixelsPerUnit_;
}

void InputMapper::handle(const SDL_Event& event, eng::Engine& engine)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes from touches are skipped, as the finger events below already
        // press.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            feed_.pointerDown(InputFeed::kMouse, toPixels(event.button.x, event.button.y), engine);
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            break;
        }
        // state holds the buttons down during the motion, so plain hovering, with state 0, does
        // nothing.
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
            feed_.pointerMove(InputFeed::kMouse, toPixels(event.motion.x, event.motion.y),
                              toPixels(event.motion.xrel, event.motion.yrel), engine);
        } else if (event.motion.state != 0) {
            feed_.turn(toPixels(event.motion.xrel, event.motion.yrel));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            feed_.pointerUp(InputFeed::kMouse, toPixels(event.button.x, event.button.y), engine);
        }
        break;
    case SDL_FINGERDOWN:
        // A touch at 0.5,0.25 on 1280x720 pixels lands at 640,180.
        feed_.pointerDown(event.tfinger.fingerId, eng::Vec2(event.tfinger.x, event.tfinger.y) * pixels_, engine);
        break;
    case SDL_FINGERMOTION:
        feed_.pointerMove(event.tfinger.fingerId, eng::Vec2(event.tfinger.x, event.tfinger.y) * pixels_,
                          eng::Vec2(event.tfinger.dx, event.tfinger.dy) * pixels_, engine);
        break;
    case SDL_FINGERUP:
        feed_.pointerUp(event.tfinger.fingerId, eng::Vec2(event.tfinger.x, event.tfinger.y) * pixels_, engine);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode code = event.key.keysym.sym;
        // Left shift goes both ways, as Sprint here and as a key below; keyFor has no entry for
        // right shift, so that one is only Sprint.
        if (code == SDLK_LSHIFT || code == SDLK_RSHIFT) {
            feed_.shift(code == SDLK_RSHIFT, down, engine);
        }
        if (const std::optional<eng::Key> k = keyFor(code)) {
            feed_.key(*k, down, engine);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace app
