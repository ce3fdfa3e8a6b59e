#pragma once
#include <string>
#include <vector>

#include <sys/types.h>

namespace app {

struct UrlOpenerSettings {
    std::string program; // gets the URL as its only argument
};

UrlOpenerSettings defaultUrlOpenerSettings();

// Whether a URL may go to the system: http, https or market, with no control characters.
bool isOpenableUrl(const std::string& url);

// Hands URLs to the system's opener without a shell and without waiting for it, and hears later
// which of them the opener could not open.
class UrlOpener {
public:
    explicit UrlOpener(UrlOpenerSettings settings = defaultUrlOpenerSettings()) : settings_(std::move(settings)) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // False (with the reason) when the URL is not one to open or the program cannot be started.
    bool open(const std::string& url, std::string& error);
    // The URLs whose opener has ended with a failure since the last call; openers that ended are
    // reaped here.
    std::vector<std::string> takeFailures();
    // Openers started and not yet ended.
    size_t running() const { return running_.size(); }

private:
    struct Running {
        pid_t pid;
        std::string url;
    };
    UrlOpenerSettings settings_;
    std::vector<Running> running_;
};

} // namespace app
