/*
 * Checks a URL, then starts the configured program on it in a child process. open() learns through
 * a pipe whether the exec failed, and takeFailures() collects exit statuses later without
 * blocking. running_ links the two: a started child stays there until it is reaped.
 */
#include "app/window/UrlOpener.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app {

UrlOpenerSettings defaultUrlOpenerSettings()
{
    UrlOpenerSettings s;
    s.program = "xdg-open";
    return s;
}

bool isOpenableUrl(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    // Schemes ignore case, so "HTTPS" must match too. The unsigned char cast is needed because
    // tolower is undefined for negative values.
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string rest = url.substr(colon + 1);
    const bool web = (scheme == "http" || scheme == "https") && rest.size() > 2 && rest.compare(0, 2, "//") == 0;
    const bool store = scheme == "market" && !rest.empty();
    if (!web && !store) {
        return false;
    }
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

UrlOpener::~UrlOpener()
{
    // Openers still running are not waited for; reap those that have ended.
    takeFailures();
}

bool UrlOpener::open(const std::string& url, std::string& error)
{
    if (!isOpenableUrl(url)) {
        error = "not an http, https or market URL: " + url;
        return false;
    }
    int report[2];
    // O_CLOEXEC closes the child's write end when the exec succeeds. Without it the read below
    // would block for as long as the program held the pipe open.
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        char* const argv[] = {const_cast<char*>(settings_.program.c_str()), const_cast<char*>(url.c_str()), nullptr};
        execvp(argv[0], argv);
        const int code = errno;
        [[maybe_unused]] const ssize_t written = write(report[1], &code, sizeof code);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(127);
    }
    // The parent's own write end must go first, or the read would never reach the end of the pipe.
    close(report[1]);
    // The pipe closes on a successful exec; an errno arrives when it failed.
    int code = 0;
    const ssize_t got = read(report[0], &code, sizeof code);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof code)) {
        // This child has already failed and never enters running_, so it is reaped here.
        waitpid(child, nullptr, 0);
        error = "cannot start " + settings_.program + ": " + std::strerror(code);
        return false;
    }
    running_.push_back(Running{child, url});
    return true;
}

std::vector<std::string> UrlOpener::takeFailures()
{
    std::vector<std::string> failed;
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child still runs, so its entry stays for a
        // later call.
        if (waitpid(it->pid, &status, WNOHANG) != it->pid) {
            ++it;
            continue;
        }
        // Death by a signal counts as a failure, as does a nonzero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed.push_back(it->url);
        }
        it = running_.erase(it);
    }
    return failed;
}

} // namespace app
