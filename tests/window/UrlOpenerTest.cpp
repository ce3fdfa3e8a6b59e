// URLs the game opens go to the system's opener as one argument, never through a shell.
#include "app/window/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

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

class UrlOpenerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(WINDOW_ARTIFACTS_DIR) /
               ("url-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        settings_.program = (dir_ / "opener").string();
        std::ofstream script(settings_.program);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir_ / "args.tmp").string() << "\"\nmv \""
               << (dir_ / "args.tmp").string() << "\" \"" << (dir_ / "args").string() << "\"\n";
        script.close();
        chmod(settings_.program.c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // What the opener was given, once it has run (it runs on its own; wait up to 10 s).
    std::string received() const
    {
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
    const std::string url = "https://stripestudio.example/a b;touch pwned$(id)`id`&x=1";
    std::string error;
    ASSERT_TRUE(app::openUrl(url, error, settings_)) << error;
    EXPECT_EQ(received(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists("pwned")) << "no shell ran the URL";
}

TEST_F(UrlOpenerProgram, RefusedUrlsAndMissingProgramsAreReported)
{
    std::string error;
    EXPECT_FALSE(app::openUrl("file:///etc/passwd", error, settings_));
    EXPECT_NE(error.find("file:///etc/passwd"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "args"));

    app::UrlOpenerSettings missing;
    missing.program = (dir_ / "no-such-opener").string();
    error.clear();
    EXPECT_FALSE(app::openUrl("https://stripestudio.example", error, missing));
    EXPECT_NE(error.find("no-such-opener"), std::string::npos) << error;
}

} // namespace
