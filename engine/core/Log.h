#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The game's debug log: every line kept in order in memory and echoed to standard error.
class Log {
public:
    void info(const std::string& line);
    void error(const std::string& line);

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void setEcho(bool echo) { echo_ = echo; }
    // Called for each new line, after it is stored (the scenario runner's verbose mode).
    void setListener(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }

private:
    void add(const std::string& line, bool isError);
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> listener_;
    bool echo_ = true;
};

// The log of the running engine; a standalone log when none runs.
Log& log();

} // namespace eng
