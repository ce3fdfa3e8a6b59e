#pragma once
#include <string>

namespace app {

struct UrlOpenerSettings {
    std::string program; // gets the URL as its only argument
};

UrlOpenerSettings defaultUrlOpenerSettings();

// Whether a URL may go to the system: http, https or market, with no control characters.
bool isOpenableUrl(const std::string& url);

// Hands the URL to the system's opener without a shell and without waiting for it; false (with the
// reason) when the URL is not one to open or the program cannot be started.
bool openUrl(const std::string& url, std::string& error, const UrlOpenerSettings& settings = defaultUrlOpenerSettings());

} // namespace app
