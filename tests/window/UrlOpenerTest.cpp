// URLs the game opens go to the system's opener as one argument, never through a shell.
#include "app/window/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Calls the predicate alone, so no opener is started. The table pins three rules: the scheme
// matches in any letter case, a bare "https:" or "market:" is not enough, and a good prefix does
// not excuse a newline later in the string.
TEST(UrlOpener, OnlyWebAndStoreLinksMayBeOpened)
{
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://stripestudio.example/games", true},
        {"http://stripestudio.example", true},
        {"HTTPS://stripestudio.example", true},
        {"market://details?id=com.stripestudio.striperush", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https:", false},
        {"market:", false},
        {"--help", false},
        {"stripestudio.example", false},
        {"", false},
        {"https://example.com/\nrm -rf ~", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isOpenableUrl(c.url), c.openable) << c.url;
    }
}

// Puts a small shell script in the opener's place. The script records how many arguments it got
// and the first of them, and received() reads that record back.
class UrlOpenerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test has a directory named after itself, emptied first, because an args file left
        // by an earlier run would satisfy received() at once.
        dir_ = fs::path(WINDOW_ARTIFACTS_DIR) /
               ("url-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        settings_.program = (dir_ / "opener").string();
        std::ofstream script(settings_.program);
        // The script writes args.tmp and then renames it, so args appears only when complete and
        // the polling reader cannot see half of it. For one argument U the file holds "1", a
        // newline, U and a newline.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir_ / "args.tmp").string() << "\"\nmv \""
               << (dir_ / "args.tmp").string() << "\" \"" << (dir_ / "args").string() << "\"\n";
        // Flushes the script to disk; Linux also refuses to execute a file that is still open for
        // writing.
        script.close();
        chmod(settings_.program.c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // What the opener was given, once it has run (it runs on its own; wait up to 10 s).
    std::string received() const
    {
        // 200 waits of 50 ms make the 10 s. If args never appears, the stream fails to open and
        // the result is an empty string, so the caller's comparison fails instead of hanging.
        for (int i = 0; i < 200 && !fs::exists(dir_ / "args"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ifstream in(dir_ / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    app::UrlOpenerSettings settings_;
};

TEST_F(UrlOpenerProgram, TheUrlArrivesWholeAsTheOnlyArgument)
{
    // A shell would split this at the space, end the command at ; and &, and substitute both id
    // forms. Its touch would leave the file "pwned" in the working directory, which is looked for
    // below.
    const std::string url = "https://stripestudio.example/a b;touch pwned$(id)`id`&x=1";
    std::string error;
    app::UrlOpener opener(settings_);
    ASSERT_TRUE(opener.open(url, error)) << error;
    EXPECT_EQ(received(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists("pwned")) << "no shell ran the URL";
}

TEST_F(UrlOpenerProgram, RefusedUrlsAndMissingProgramsAreReported)
{
    std::string error;
    app::UrlOpener opener(settings_);
    EXPECT_FALSE(opener.open("file:///etc/passwd", error));
    EXPECT_NE(error.find("file:///etc/passwd"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "args"));

    app::UrlOpenerSettings missing;
    missing.program = (dir_ / "no-such-opener").string();
    error.clear();
    app::UrlOpener none(missing);
    EXPECT_FALSE(none.open("https://stripestudio.example", error));
    EXPECT_NE(error.find("no-such-opener"), std::string::npos) << error;
    EXPECT_EQ(none.running(), 0u);
}

// The opener's exit status, heard over the following frames: only a failure is reported, once.
TEST(UrlOpenerExit, AnOpenerThatGivesUpIsReportedOnce)
{
    struct Case {
        const char* program;
        bool fails;
    };
    const Case cases[] = {{"false", true}, {"true", false}};
    for (const Case& c : cases) {
        app::UrlOpener opener(app::UrlOpenerSettings{c.program});
        std::string error;
        ASSERT_TRUE(opener.open("https://stripestudio.example/games", error)) << error;
        std::vector<std::string> failed;
        // Gives up after about 10 s (400 passes of 25 ms). Failures are gathered across passes
        // because one may turn up in any of them.
        for (int i = 0; i < 400 && opener.running() > 0; ++i) {
            const std::vector<std::string> now = opener.takeFailures();
            failed.insert(failed.end(), now.begin(), now.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_EQ(opener.running(), 0u) << c.program;
        EXPECT_EQ(failed, c.fails ? std::vector<std::string>{"https://stripestudio.example/games"} : std::vector<std::string>{})
            << c.program;
        // A failure already taken must not be handed out again.
        EXPECT_TRUE(opener.takeFailures().empty());
    }
}

} // namespace
