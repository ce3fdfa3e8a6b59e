/*
 * Translates browser key codes into engine keys by searching a fixed table, so a key outside the
 * table is ignored by callers that test the result.
 */
#include "app/web/WebKeys.h"

#include <array>
#include <utility>

namespace app {

std::optional<eng::Key> keyForCode(const std::string& code)
{
    using eng::Key;
    // The size must match the rows: a missing row would leave a null name for the comparison
    // below. Two codes may share a key, as Enter and NumpadEnter do.
    static const std::array<std::pair<const char*, Key>, 22> codes = {{
        {"Escape", Key::Escape},          {"Enter", Key::Return},           {"NumpadEnter", Key::Return},
        {"Space", Key::Space},            {"KeyF", Key::F},                 {"KeyW", Key::W},
        {"KeyA", Key::A},                 {"KeyS", Key::S},                 {"KeyD", Key::D},
        {"KeyR", Key::R},                 {"KeyG", Key::G},                 {"ArrowLeft", Key::LeftArrow},
        {"ArrowRight", Key::RightArrow},  {"ArrowUp", Key::UpArrow},        {"ArrowDown", Key::DownArrow},
        {"PageUp", Key::PageUp},          {"PageDown", Key::PageDown},      {"Tab", Key::Tab},
        {"ControlLeft", Key::LeftControl}, {"ControlRight", Key::RightControl}, {"ShiftLeft", Key::LeftShift},
        {"F3", Key::F3},
    }};
    for (const auto& [name, key] : codes) {
        if (code == name) {
            return key;
        }
    }
    return std::nullopt;
}

} // namespace app
