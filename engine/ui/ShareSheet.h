#pragma once
#include "engine/core/EngineSystem.h"

#include <functional>
#include <string>
#include <utility>

namespace eng {

// The platform's share facility for a subject and a text. A front end installs it with its own
// sender (the desktop window copies to the clipboard and says so on screen; a browser build hands
// them to the page's share or clipboard facility); game code finds it with
// engine().findSystem<eng::ShareSheet>() and gets nothing where the platform has none.
class ShareSheet : public EngineSystem {
public:
    using Sender = std::function<bool(const std::string& subject, const std::string& text, std::string& error)>;

    explicit ShareSheet(Sender sender) : sender_(std::move(sender)) {}

    // False with the reason in `error` when the platform could not take it.
    bool share(const std::string& subject, const std::string& text, std::string& error)
    {
        return sender_(subject, text, error);
    }

private:
    Sender sender_;
};

} // namespace eng
