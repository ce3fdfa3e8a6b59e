/*
 * Stores each line, echoes it if asked, then calls the listener; callers reach the running
 * engine's log or a static fallback.
 */
#include "engine/core/Log.h"

#include "engine/core/Engine.h"

#include <cstdio>

namespace eng {

void Log::info(const std::string& line) { add(line, false); }
void Log::error(const std::string& line) { add(line, true); }

void Log::add(const std::string& line, bool isError)
{
    // The stored line has no error mark; only the echo adds it.
    lines_.push_back(line);
    if (echo_) {
        std::fprintf(stderr, "%s%s\n", isError ? "error: " : "", line.c_str());
    }
    if (listener_) {
        listener_(line);
    }
}

Log& log()
{
    if (Engine* e = Engine::currentOrNull()) {
        return e->log();
    }
    static Log standalone;
    return standalone;
}

} // namespace eng
