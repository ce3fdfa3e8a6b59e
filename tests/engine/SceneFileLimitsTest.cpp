#include "engine/scene/SceneDesc.h"
#include "engine/ui/ServiceTypes.h"
#include "engine/EngineFixture.h"

#include <chrono>

namespace {

using testing_support::EngineTest;
using testing_support::TempDir;

std::string nested(int levels, const std::string& open, const std::string& inner, const std::string& close)
{
    std::string s;
    for (int i = 0; i < levels; ++i) {
        s += open;
    }
    s += inner;
    for (int i = 0; i < levels; ++i) {
        s += close;
    }
    return s;
}

std::string sceneWith(const std::string& recorderFields, const std::string& objectKeys = "")
{
    return R"({"name":"S","objects":[{"name":"A")" + objectKeys + R"(,"components":[{"type":"Recorder")" + recorderFields
           + "}]}]}";
}

class SceneFileLimits : public EngineTest {
protected:
    static void SetUpTestSuite() { eng::registerServiceTypes(); }

    // Loads the text as a scene file over the scene "Alpha"; the lines it logged, or "" when it loaded.
    std::string loadOverAlpha(const std::string& text, bool async = false)
    {
        if (engine->sceneName() != "Alpha") {
            EXPECT_TRUE(engine->loadSceneNow("Alpha"));
        }
        dir_.write("S.json", text);
        dir_.write("list.json", R"({"scenes":[{"name":"S","file":"S.json"}]})");
        const size_t before = engine->log().lines().size();
        bool loaded;
        if (async) {
            makeEngine(dir_.path(), true);
            auto op = engine->loadSceneAsync("S");
            for (int i = 0; i < 600 && !op->isDone(); ++i) {
                frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(op->isDone());
            loaded = !op->failed();
            const std::string last = engine->log().lines().empty() ? "" : engine->log().lines().back();
            makeEngine(fixtureScenes());
            return loaded ? "" : last;
        }
        loaded = engine->loadSceneFileNow(dir_.path() / "S.json");
        EXPECT_EQ(engine->sceneName(), loaded ? "S" : "Alpha");
        std::string lines;
        for (size_t i = before; !loaded && i < engine->log().lines().size(); ++i) {
            lines += engine->log().lines()[i] + "\n";
        }
        return lines;
    }

    TempDir dir_;
};

TEST_F(SceneFileLimits, WhatTheParserCannotTakeIsAnErrorWithItsLineAndColumn)
{
    struct Case {
        std::string name;
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"deep arrays in a field", sceneWith(R"(,"list":)" + nested(10000, "[", "1", "]")),
            "S.json: line 1, column 327: nested deeper than 256 levels"},
        {"deep objects in a field", sceneWith(R"(,"label":)" + nested(1000000, "{\"a\":", "1", "}")),
            "nested deeper than 256 levels"},
        {"overflowing number in a field", sceneWith(R"(,"speed":1e999)"), "S.json: line 1, column 77: the number 1e999 is out of range"},
        {"overflowing negative position", sceneWith("", R"(,"position":[0,-1e999,0])"), "the number -1e999 is out of range"},
        {"a number of 400 digits", sceneWith(R"(,"number":)" + std::string(400, '9')), "is out of range"},
        {"overflow in a comment is fine, then in a value",
            "// 1e999 [[[[\n" + sceneWith(R"(,"speed":2E+999)"), "S.json: line 2, column 77: the number 2E+999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = loadOverAlpha(c.text);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The asynchronous load behind a loading screen fails the same way, and the game runs on.
    const std::string error = loadOverAlpha(sceneWith(R"(,"speed":1e999)"), true);
    EXPECT_NE(error.find("the number 1e999 is out of range"), std::string::npos) << error;
}

TEST_F(SceneFileLimits, ValuesOutOfRangeAreRefusedWithTheirPath)
{
    struct Case {
        std::string name;
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"float field beyond a float", sceneWith(R"(,"speed":1e308)"), "/objects/0/components/0/speed: the number is too large for a float"},
        {"int field beyond an int", sceneWith(R"(,"number":4294967296)"), "/objects/0/components/0/number: expected a whole number from"},
        {"negative int field beyond an int", sceneWith(R"(,"number":-2147483649)"), "/objects/0/components/0/number"},
        {"position beyond a float", sceneWith("", R"(,"position":[0,1e308,0])"), "/objects/0/position: expected three numbers"},
        {"layer that wraps to 3", sceneWith("", R"(,"layer":4294967299)"), "/objects/0/layer: expected a layer from 0 to 31"},
        {"zero quaternion", sceneWith("", R"(,"quaternion":[0,0,0,0])"), "/objects/0/quaternion: expected four finite numbers"},
        {"quaternion of text", sceneWith("", R"(,"quaternion":["a",0,0,1])"), "/objects/0/quaternion"},
        {"button argument beyond an int",
            R"({"name":"S","objects":[{"name":"A","components":[{"type":"Button","onClick":[)"
            R"({"component":"Recorder","method":"Count","arg":4294967296}]}]}]})",
            "/objects/0/components/0/onClick: call arg: the whole number does not fit an int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = loadOverAlpha(c.text);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The largest values that fit still load.
    EXPECT_EQ(loadOverAlpha(sceneWith(R"(,"number":2147483647,"speed":3.4e38)", R"(,"layer":31,"quaternion":[0,0,0,2])")), "");
}

TEST(SceneFileText, ReadingStopsAtTheSizeLimit)
{
    EXPECT_EQ(eng::readTextFile("/dev/zero", 1 << 20), std::nullopt);
    TempDir dir;
    dir.write("small.json", "{}");
    EXPECT_EQ(eng::readTextFile(dir.path() / "small.json", 2), std::optional<std::string>("{}"));
    EXPECT_EQ(eng::readTextFile(dir.path() / "small.json", 1), std::nullopt);
}

} // namespace
