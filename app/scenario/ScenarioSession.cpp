/*
 * Builds and tears down the fresh engine one scenario file runs on, and gives the commands shared
 * helpers for arguments, values and log text. The constructor settles the settings, creates the
 * engine from them and then installs the game on it; the destructor drops the engine and then the
 * temporary folder. Bad input goes through fail, whose ScriptError unwinds to
 * ScenarioRunner::runFile and ends the file.
 */
#include "app/scenario/ScenarioSession.h"

#include "engine/input/Input.h"
#include "engine/store/Store.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <ostream>

namespace scenario {

namespace {

std::filesystem::path makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "scenario-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy, from
    // which the real path is then read back.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        fail("cannot make a temporary folder for the store");
    }
    return std::filesystem::path(buf.data());
}

} // namespace

void fail(const std::string& message) { throw ScriptError{message}; }

// A bool is not taken as 0 or 1; for it and the other kinds that are not numbers, out is left
// untouched.
bool asNumber(const Literal& l, double& out)
{
    if (const long long* i = std::get_if<long long>(&l)) {
        out = static_cast<double>(*i);
        return true;
    }
    if (const double* d = std::get_if<double>(&l)) {
        out = *d;
        return true;
    }
    return false;
}

Session::Session(const RunnerSettings& settings, const std::filesystem::path& file, std::ostream& out, RunResult& result)
    : settings_(settings), file_(file), out_(out), result_(result)
{
    // The type registry is shared by the whole process and outlives a session, so its statics are
    // reset before this file's engine exists.
    eng::TypeRegistry::get().resetStatics();
    eng::EngineSettings es = eng::defaultEngineSettings();
    es.scenesDir = settings.scenesDir;
    if (settings.dataDir.empty()) {
        tempDir_ = makeTempDir();
        es.dataDir = tempDir_;
    } else {
        es.dataDir = settings.dataDir;
    }
    es.threadedLoads = false;
    es.echoLog = false;
    // Runs after the folders and flags above, so its choices win, and before the engine is
    // constructed from them.
    if (settings.configure) {
        settings.configure(es);
    }
    engine_ = std::make_unique<eng::Engine>(es);
    if (settings.installSystems) {
        settings.installSystems(*engine_);
    }
    // A store that cannot save is said on standard error, verbose or not.
    if (engine_->store().cannotSave()) {
        for (const std::string& line : engine_->log().lines()) {
            std::cerr << file.string() << ": " << line << "\n";
        }
    }
    if (settings.verbose) {
        // Attached last, so lines logged while the engine was built and the game installed are not
        // echoed through it.
        engine_->log().setListener([this](const std::string& line) { out_ << "  log: " << line << "\n"; });
    }
}

Session::~Session()
{
    engine_.reset();
    // tempDir_ is set only when this session made the folder, so a dataDir given in the settings
    // is kept. The error code overload keeps a failed removal from throwing out of the destructor.
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

std::string Session::logSince(size_t from) const
{
    const auto& lines = engine_->log().lines();
    std::string text;
    for (size_t i = from; i < lines.size(); ++i) {
        text += (i == from ? ": " : "; ") + lines[i];
    }
    return text;
}

// Puts the words in [from, to) back into script form. Quotes and backslashes in quoted words are
// escaped again so that splitWords would read the same words: the text a"b is written "a\"b".
std::string Session::joined(const std::vector<Word>& words, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (i > from) {
            s += " ";
        }
        if (words[i].quoted) {
            std::string q = "\"";
            for (char c : words[i].text) {
                if (c == '"' || c == '\\') {
                    q += '\\';
                }
                q += c;
            }
            s += q + "\"";
        } else {
            s += words[i].text;
        }
    }
    return s;
}

// The count includes the command word: need(words, 3) on a line of four words reports that the
// command takes 2 arguments.
void Session::need(const std::vector<Word>& words, size_t count)
{
    if (words.size() != count) {
        fail("'" + words[0].text + "' takes " + std::to_string(count - 1) + " argument(s)");
    }
}

bool Session::upDown(const std::string& w, const char* cmd)
{
    if (w == "down") {
        return true;
    }
    if (w == "up") {
        return false;
    }
    fail(std::string(cmd) + ": expected down or up, got '" + w + "'");
}

double Session::number(const Word& w)
{
    double d;
    if (w.quoted || !asNumber(parseLiteral(w), d)) {
        fail("expected a number, got '" + w.text + "'");
    }
    // A decimal can overflow while parsing: 1.0e999 becomes infinity and is refused here.
    if (!std::isfinite(d)) {
        fail("expected a finite number, got '" + w.text + "'");
    }
    return d;
}

long long Session::integer(const Word& w)
{
    const Literal l = parseLiteral(w);
    const long long* i = std::get_if<long long>(&l);
    // Signs are parsed, but negatives are refused: +5 gives 5, while -5 and 5.0 both fail.
    if (w.quoted || !i || *i < 0) {
        fail("expected a whole number, got '" + w.text + "'");
    }
    return *i;
}

eng::Input& Session::input() { return engine_->system<eng::Input>(); }

eng::Value Session::toEngineValue(const Literal& l) const
{
    struct Visitor {
        // None and Absent both become a default-constructed engine value, so the two can't be told
        // apart after this.
        eng::Value operator()(None) const { return {}; }
        eng::Value operator()(Absent) const { return {}; }
        eng::Value operator()(bool b) const { return b; }
        eng::Value operator()(long long i) const
        {
            // Checked before the cast, which would otherwise change the value: 2147483647 passes
            // and 2147483648 ends the script.
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
                fail(std::to_string(i) + " does not fit a 32-bit int");
            }
            return static_cast<int>(i);
        }
        eng::Value operator()(double d) const { return d; }
        eng::Value operator()(const std::string& s) const { return s; }
        eng::Value operator()(const eng::Vec3& v) const { return v; }
    };
    return std::visit(Visitor{}, l);
}

} // namespace scenario
