#include "app/window/InputMapper.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {

float axisOf(bool negative, bool positive) { return static_cast<float>(positive) - static_cast<float>(negative); }

} // namespace

std::optional<eng::Key> keyFor(SDL_Keycode key)
{
    using eng::Key;
    switch (key) {
    case SDLK_ESCAPE:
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

InputMapperSettings defaultInputMapperSettings()
{
    InputMapperSettings s;
    s.mouseAxisPerPixel = 0.1f;
    return s;
}

InputMapper::InputMapper(InputMapperSettings settings) : settings_(settings) {}

void InputMapper::setSizes(eng::Vec2 pixels, eng::Vec2 windowUnits)
{
    pixels_ = pixels;
    if (windowUnits.x > 0.0f && windowUnits.y > 0.0f) {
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
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && !finger_) {
            press(toPixels(event.button.x, event.button.y), engine);
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID && event.motion.state != 0 && !finger_) {
            drag(toPixels(event.motion.x, event.motion.y), toPixels(event.motion.xrel, event.motion.yrel), engine);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && !finger_) {
            release(toPixels(event.button.x, event.button.y), engine);
        }
        break;
    case SDL_FINGERDOWN:
        if (!finger_ && !pointer_.held) {
            finger_ = event.tfinger.fingerId;
            press(eng::Vec2(event.tfinger.x, event.tfinger.y) * pixels_, engine);
        }
        break;
    case SDL_FINGERMOTION:
        if (finger_ && *finger_ == event.tfinger.fingerId) {
            drag(eng::Vec2(event.tfinger.x, event.tfinger.y) * pixels_, eng::Vec2(event.tfinger.dx, event.tfinger.dy) * pixels_,
                 engine);
        }
        break;
    case SDL_FINGERUP:
        if (finger_ && *finger_ == event.tfinger.fingerId) {
            finger_.reset();
            release(eng::Vec2(event.tfinger.x, event.tfinger.y) * pixels_, engine);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(event.key.keysym.sym, event.type == SDL_KEYDOWN, engine);
        break;
    default:
        break;
    }
}

void InputMapper::press(eng::Vec2 at, eng::Engine& engine)
{
    pointer_.held = true;
    pointer_.position = at;
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerDown(at);
    }
}

void InputMapper::drag(eng::Vec2 at, eng::Vec2 moved, eng::Engine& engine)
{
    moved_ += moved;
    if (!pointer_.held) {
        return;
    }
    pointer_.position = at;
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerDrag(at);
    }
}

void InputMapper::release(eng::Vec2 at, eng::Engine& engine)
{
    if (!pointer_.held) {
        return;
    }
    pointer_.held = false;
    pointer_.position = at;
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerUp(at);
    }
}

void InputMapper::key(SDL_Keycode code, bool down, eng::Engine& engine)
{
    auto* input = engine.findSystem<eng::Input>();
    if (!input) {
        return;
    }
    if (code == SDLK_LSHIFT || code == SDLK_RSHIFT) {
        shiftHeld_[code == SDLK_RSHIFT] = down;
        input->setTouchButton("Sprint", shiftHeld_[0] || shiftHeld_[1]);
    }
    const std::optional<eng::Key> k = keyFor(code);
    if (!k) {
        return;
    }
    held_[static_cast<size_t>(*k)] = down;
    input->setKey(*k, down);
    if (*k == eng::Key::Space) {
        input->setTouchButton("Jump", down);
    }
}

void InputMapper::beginFrame(eng::Engine& engine)
{
    auto* input = engine.findSystem<eng::Input>();
    if (!input) {
        moved_ = eng::Vec2(0.0f);
        return;
    }
    input->setDeviceAxis("Mouse X", moved_.x * settings_.mouseAxisPerPixel);
    input->setDeviceAxis("Mouse Y", -moved_.y * settings_.mouseAxisPerPixel);
    moved_ = eng::Vec2(0.0f);

    using eng::Key;
    const auto held = [this](Key a, Key b) { return held_[static_cast<size_t>(a)] || held_[static_cast<size_t>(b)]; };
    const float horizontal = axisOf(held(Key::LeftArrow, Key::A), held(Key::RightArrow, Key::D));
    const float vertical = axisOf(held(Key::DownArrow, Key::S), held(Key::UpArrow, Key::W));
    // While no key is held the on-screen stick owns these axes, so only the release is written.
    if (horizontal != 0.0f || writtenHorizontal_ != 0.0f) {
        input->setTouchAxis("Horizontal", horizontal);
        writtenHorizontal_ = horizontal;
    }
    if (vertical != 0.0f || writtenVertical_ != 0.0f) {
        input->setTouchAxis("Vertical", vertical);
        writtenVertical_ = vertical;
    }
}

} // namespace app
