/*
 * Plays scenario files in order and adds their outcomes into one RunResult, reported at the end as
 * a single summary line. A readable file gets its own Session, fed with the words splitWords finds
 * on each line. A script error ends that file alone and is remembered in scriptError, so the files
 * after it still run.
 */
#include "app/scenario/ScenarioRunner.h"

#include "app/scenario/ScenarioSession.h"
#include "engine/scene/SceneDesc.h"

#include <ostream>
#include <sstream>

namespace scenario {

ScenarioRunner::ScenarioRunner(RunnerSettings settings, std::ostream& out) : settings_(std::move(settings)), out_(out) {}

RunResult ScenarioRunner::run(const std::vector<std::filesystem::path>& files)
{
    RunResult result;
    for (const auto& file : files) {
        runFile(file, result);
    }
    out_ << result.passed << " passed, " << result.failed << " failed\n";
    return result;
}

void ScenarioRunner::runFile(const std::filesystem::path& file, RunResult& result)
{
    std::error_code ec;
    // A missing path is not caught here but falls through to the read below, so this message is
    // kept for paths that exist and are something other than a file.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        out_ << "ERROR " << file.string() << ":0: not a scenario file (a folder or a device)\n";
        result.scriptError = true;
        return;
    }
    auto text = eng::readTextFile(file);
    if (!text) {
        out_ << "ERROR " << file.string() << ":0: cannot read the scenario file\n";
        result.scriptError = true;
        return;
    }
    // Declared outside the try so the handlers can name the line; it is still 0 if the Session
    // constructor throws.
    int lineNumber = 0;
    try {
        Session session(settings_, file, out_, result);
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            ++lineNumber;
            std::string error;
            auto words = splitWords(line, error);
            if (!words) {
                throw ScriptError{error};
            }
            // Blank and comment lines are skipped only after being counted, and runLine gets at
            // least one word.
            if (words->empty()) {
                continue;
            }
            session.runLine(*words, lineNumber);
        }
    } catch (const ScriptError& e) {
        out_ << "ERROR " << file.string() << ":" << lineNumber << ": " << e.message << "\n";
        result.scriptError = true;
    } catch (const std::exception& e) {
        out_ << "ERROR " << file.string() << ":" << lineNumber << ": " << e.what() << "\n";
        result.scriptError = true;
    }
}

} // namespace scenario
