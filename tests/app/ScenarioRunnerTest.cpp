#include "app/GameSetup.h"
#include "app/scenario/ScenarioRunner.h"
#include "engine/TestComponents.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::filesystem::path here() { return std::filesystem::path(TESTS_DIR) / "app" / "scenarios"; }

struct RunOutput {
    scenario::RunResult result;
    std::string output;
};

RunOutput runFiles(const std::vector<std::string>& names)
{
    app::registerAllTypes();
    testing_support::registerTestComponents();
    scenario::RunnerSettings settings;
    settings.scenesDir = std::filesystem::path(TESTS_DIR) / "fixtures" / "scenes";
    settings.installSystems = app::installSystems;
    std::vector<std::filesystem::path> files;
    for (const auto& n : names) {
        files.push_back(here() / n);
    }
    std::ostringstream out;
    RunOutput run;
    run.result = scenario::ScenarioRunner(settings, out).run(files);
    run.output = out.str();
    return run;
}

TEST(ScenarioRunner, PassingFileExitsZero)
{
    const RunOutput run = runFiles({"passing.scn"});
    EXPECT_EQ(run.result.exitStatus(), 0) << run.output;
    EXPECT_EQ(run.result.failed, 0);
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
    const RunOutput run = runFiles({"writes_store.scn", "reads_store.scn"});
    EXPECT_EQ(run.result.exitStatus(), 0) << run.output;
}

} // namespace
