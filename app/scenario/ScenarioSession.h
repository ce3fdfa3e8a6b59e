#pragma once
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScenarioSyntax.h"
#include "engine/core/Engine.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Input;
}

namespace scenario {

// A script error: the file stops at this line.
struct ScriptError {
    std::string message;
};

[[noreturn]] void fail(const std::string& message);

// Reads a literal as a number when it is an integer or a decimal.
bool asNumber(const Literal& l, double& out);

// Where a designator leads: an object, and the very component a reference field held.
struct Target {
    eng::Object* object = nullptr;
    eng::Component* component = nullptr;
};

// One scenario file's run: a freshly started game and the lines run on it so far.
class Session {
public:
    Session(const RunnerSettings& settings, const std::filesystem::path& file, std::ostream& out, RunResult& result);
    ~Session();

    void runLine(const std::vector<Word>& words, int line);

private:
    // shared by commands and queries (ScenarioSession.cpp)
    // The log lines from number `from` on, as ": line; line", or "" when there are none.
    std::string logSince(size_t from) const;
    static std::string joined(const std::vector<Word>& words, size_t from, size_t to);
    static void need(const std::vector<Word>& words, size_t count);
    static bool upDown(const std::string& w, const char* cmd);
    static double number(const Word& w);
    static long long integer(const Word& w);
    eng::Input& input();
    eng::Value toEngineValue(const Literal& l) const;

    // designators (ScenarioDesignators.cpp)
    static bool splitIndex(const std::string& s, std::string& base, long long& index);
    eng::Component* firstComponent(const std::string& typeName, const std::string& designator) const;
    Target object(const std::string& d) const;
    eng::Component* component(const std::string& d) const;
    template <class T>
    T* serviceComponent(const std::string& d, const char* what) const;
    // "COMP.FIELD" or "COMP.FIELD[k]": the component, the field, the index (-1 for none).
    void fieldDesignator(const std::string& d, eng::Component*& c, const eng::FieldInfo*& f, long long& k) const;

    // commands (ScenarioCommands.cpp)
    void setField(const std::string& d, const Word& valueWord);
    void storeCommand(const std::vector<Word>& words);
    void pointerCommand(const std::vector<Word>& words);
    void contactCommand(const std::string& cmd, eng::Object* a, eng::Object* b);
    static bool compare(const Literal& actual, const std::string& op, const Literal& expected, double tolerance);
    void expectCommand(const std::vector<Word>& words);

    // queries (ScenarioQueries.cpp)
    Literal query(const std::vector<Word>& w, size_t& i) const;

    const RunnerSettings& settings_;
    std::filesystem::path file_;
    std::ostream& out_;
    RunResult& result_;
    std::filesystem::path tempDir_;
    std::unique_ptr<eng::Engine> engine_;
    float dt_ = 1.0f / 60.0f;
    int line_ = 0;
};

template <class T>
T* Session::serviceComponent(const std::string& d, const char* what) const
{
    Target t = object(d);
    if (auto* c = dynamic_cast<T*>(t.component)) {
        return c;
    }
    T* c = t.object->getComponent<T>();
    if (!c) {
        fail(t.object->path() + " has no " + what);
    }
    return c;
}

} // namespace scenario
