/*
 * Runs scenario scripts through the real runner and checks the exit status, the counts and the
 * printed text. The helpers build on each other: runFiles resolves names in the scenarios folder,
 * runText writes a script to a temporary file, and both go through runPaths, which sets up the
 * types and captures the output. The tests pin three exit statuses: 0 when all expectations hold,
 * 1 when some fail, and 2 when a script or file is in error.
 */
#include "app/GameSetup.h"
#include "app/scenario/ScenarioRunner.h"
#include "engine/TestComponents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

std::filesystem::path here() { return std::filesystem::path(TESTS_DIR) / "app" / "scenarios"; }

struct RunOutput {
    scenario::RunResult result;
    std::string output;
};

// Called many times in one process, so both registration calls must stand being repeated. An empty
// dataDir is passed on to the runner as it is.
RunOutput runPaths(const std::vector<std::filesystem::path>& files, const std::filesystem::path& dataDir = {})
{
    app::registerAllTypes();
    testing_support::registerTestComponents();
    scenario::RunnerSettings settings;
    settings.scenesDir = std::filesystem::path(TESTS_DIR) / "fixtures" / "scenes";
    settings.dataDir = dataDir;
    settings.installSystems = app::installSystems;
    std::ostringstream out;
    RunOutput run;
    run.result = scenario::ScenarioRunner(settings, out).run(files);
    run.output = out.str();
    return run;
}

RunOutput runFiles(const std::vector<std::string>& names)
{
    std::vector<std::filesystem::path> files;
    for (const auto& n : names) {
        files.push_back(here() / n);
    }
    return runPaths(files);
}

// A scenario written out to a temporary file and run.
struct TextRun : RunOutput {
    std::filesystem::path file;
};

// The process id in the name keeps test processes running side by side apart. The stream is a
// temporary, so the text is flushed and closed before the run reads it. The file is gone on
// return, but its path stays in the result for matching error messages.
TextRun runText(const std::string& text, const std::filesystem::path& dataDir = {})
{
    TextRun run;
    run.file = std::filesystem::temp_directory_path() / ("scenario-text-" + std::to_string(getpid()) + ".scn");
    std::ofstream(run.file) << text;
    // Assigns only the base part, which leaves the file path set above untouched.
    static_cast<RunOutput&>(run) = runPaths({run.file}, dataDir);
    std::filesystem::remove(run.file);
    return run;
}

TEST(ScenarioRunner, PassingFileExitsZero)
{
    const RunOutput run = runFiles({"passing.scn"});
    EXPECT_EQ(run.result.exitStatus(), 0) << run.output;
    EXPECT_EQ(run.result.failed, 0);
    // A lower bound, so that a run which checks next to nothing can't pass for a good one.
    EXPECT_GT(run.result.passed, 10);
    EXPECT_NE(run.output.find("field Recorder@/Holder.number = 42\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::to_string(run.result.passed) + " passed, 0 failed\n"), std::string::npos);
}

TEST(ScenarioRunner, FailingExpectationIsReportedAndTheRunGoesOn)
{
    const RunOutput run = runFiles({"failing.scn", "passing.scn"});
    EXPECT_EQ(run.result.exitStatus(), 1) << run.output;
    EXPECT_EQ(run.result.failed, 2);
    const std::string file = (here() / "failing.scn").string();
    EXPECT_NE(run.output.find("FAIL " + file + ":4: field Recorder@/Holder.number: expected == 41, got 42\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("FAIL " + file + ":6: field Recorder.label: expected == x, got H\n"), std::string::npos) << run.output;
    // The line after the failures still ran: the second file counted too.
    EXPECT_NE(run.output.find(" passed, 2 failed\n"), std::string::npos);
}

TEST(ScenarioRunner, ScriptErrorsNameTheLineAndStopThatFile)
{
    struct Case {
        const char* file;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"unknown_command.scn", 3, "unknown command 'jump'"},
        {"bad_designator.scn", 2, "no object at path /Nowhere"},
        {"ambiguous_name.scn", 3, "2 objects are named Lid; use a path"},
    };
    for (const Case& c : cases) {
        // The second file is there to show that one that passes does not hide the error status of
        // the first.
        const RunOutput run = runFiles({c.file, "passing.scn"});
        EXPECT_EQ(run.result.exitStatus(), 2) << c.file << "\n" << run.output;
        const std::string expected = "ERROR " + (here() / c.file).string() + ":" + std::to_string(c.line) + ": " + c.message;
        EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("after the error"), std::string::npos) << "the file must stop at its error";
    }
    const RunOutput missing = runFiles({"no_such_file.scn"});
    EXPECT_EQ(missing.result.exitStatus(), 2);
    EXPECT_NE(missing.output.find("cannot read the scenario file"), std::string::npos);
    EXPECT_NE(missing.output.find("0 passed, 0 failed\n"), std::string::npos);
}

TEST(ScenarioRunner, EveryFileStartsAsAFreshGame)
{
    // Both files share one run in this order, so values stored by the first would reach the second
    // if the store were carried over.
    const RunOutput run = runFiles({"writes_store.scn", "reads_store.scn"});
    EXPECT_EQ(run.result.exitStatus(), 0) << run.output;
}

TEST(ScenarioRunner, CommandsThatCouldNeverEndOrWouldWrapAreErrors)
{
    struct Case {
        const char* script;
        const char* message;
    };
    // Each value passes a simple look but not its type: 1.e-60 is above 0 yet becomes 0 as a
    // float, 1.e999 overflows to infinity, and 4294967296 is 2 to the 32nd, which would wrap to 0
    // in a 32-bit int. -2147483649 is one below the lowest int.
    const Case cases[] = {
        {"frames 1 0.0", "frames: the time step must be above 0"},
        {"frames 1 -0.5", "frames: the time step must be above 0"},
        {"frames 1 1.e-60", "frames: the time step must be above 0"},
        {"seconds 1.e999", "expected a finite number, got '1.e999'"},
        {"frames 99999999999999999999", "expected a whole number, got '99999999999999999999'"},
        {"timescale -1", "timescale: expected 0 or more, got '-1'"},
        {"tilt 1.e999", "expected a finite number"},
        {"store set UserCash int 99999999999", "store set: 99999999999 does not fit a 32-bit int"},
        {"store set UserCash int -2147483649", "does not fit a 32-bit int"},
        {"scene Alpha\nset Recorder.number 4294967296", "does not fit a 32-bit int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The added print line is the probe: its output would show that the run went on past the
        // error.
        const TextRun run = runText(std::string(c.script) + "\nprint scene # after the error\n");
        EXPECT_EQ(run.result.exitStatus(), 2) << run.output;
        EXPECT_NE(run.output.find("ERROR " + run.file.string() + ":"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("scene = "), std::string::npos) << "the file must stop at its error";
    }
    // Valid input keeps its meaning.
    const TextRun valid = runText("store set UserCash int 2147483647\nexpect store UserCash == 2147483647\n"
                                  "frames 2 0.5\nseconds 0\ntimescale 0\nexpect timescale == 0\n");
    // 2147483647 is the largest 32-bit int, and 0 is allowed for seconds and timescale, so the
    // limits themselves are accepted.
    EXPECT_EQ(valid.result.exitStatus(), 0) << valid.output;

    // A device and a folder: both paths exist, but neither is a regular file.
    for (const char* notAFile : {"/dev/null", TESTS_DIR}) {
        const RunOutput run = runPaths({notAFile});
        EXPECT_EQ(run.result.exitStatus(), 2) << run.output;
        EXPECT_NE(run.output.find("not a scenario file"), std::string::npos) << run.output;
    }
}

TEST(ScenarioRunner, StoreThatCannotSaveIsSaidOnStandardErrorAndOnScreen)
{
    // A plain file where a parent folder is needed makes creating the data folder fail whatever
    // the user's permissions.
    const std::filesystem::path blocker = std::filesystem::temp_directory_path() / ("not-a-folder-" + std::to_string(getpid()));
    std::ofstream(blocker) << "in the way";
    testing::internal::CaptureStderr();
    // The two expect lines give the passed count of 2 below. The log count is taken after a change
    // of scene, so the notice must not be shown again there.
    const TextRun run = runText("scene Alpha\nframes 1\n"
                                "expect text SaveNotice == \"Progress cannot be saved right now\"\n"
                                "seconds 6\nscene Beta\nframes 2\n"
                                "expect log-count \"store: shown \\\"Progress cannot be saved right now\\\"\" == 1\n",
                                blocker / "data");
    const std::string stderrText = testing::internal::GetCapturedStderr();
    std::filesystem::remove(blocker);
    EXPECT_NE(stderrText.find("cannot create the data folder"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find(blocker.string()), std::string::npos) << stderrText;
    EXPECT_EQ(run.result.exitStatus(), 0) << run.output;
    EXPECT_EQ(run.result.passed, 2) << run.output;
}

TEST(ScenarioRunner, SceneThatDoesNotLoadNamesThePlaceOfTheError)
{
    // The script gives the bare name, so the scene goes into the same temporary folder as the
    // scenario file.
    const std::string name = "bad-scene-" + std::to_string(getpid()) + ".json";
    const std::filesystem::path scene = std::filesystem::temp_directory_path() / name;
    std::ofstream(scene) << R"({"name":"S","objects":[{"name":"A","components":[{"type":"Recorder","number":"seven"}]}]})";
    const TextRun run = runText("scene-file " + name + "\n");
    std::filesystem::remove(scene);
    EXPECT_EQ(run.result.exitStatus(), 2) << run.output;
    // The path counts from 0 and leads to the one bad value, the string where a number belongs.
    EXPECT_NE(run.output.find(name + ": /objects/0/components/0/number: expected a whole number"), std::string::npos)
        << run.output;
}

} // namespace
