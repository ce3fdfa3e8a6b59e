#include "engine/TestComponents.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/TypeRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::TempDir;

class SceneReader : public ::testing::Test {
protected:
    SceneReader()
    {
        testing_support::registerTestComponents();
        dir_.write("templates/Box.json", R"({"name": "Box", "tag": "box", "layer": 2, "position": [1, 2, 3],
            "components": [{"type": "Recorder", "label": "box", "number": 3, "enabled": false}],
            "children": [{"name": "Lid"}]})");
    }

    eng::Parsed<eng::SceneDesc> parse(const std::string& objects, const std::string& file = "s.json") const
    {
        return eng::parseScene(R"({"name": "S", "objects": [)" + objects + "]}", file, dir_.path() / "templates");
    }

    // The error of parsing the objects, which must fail.
    std::string error(const std::string& objects) const
    {
        const eng::Parsed<eng::SceneDesc> parsed = parse(objects);
        EXPECT_FALSE(parsed) << objects;
        return parsed.error;
    }

    TempDir dir_;
};

std::string bigScene(int objects, int broken, const std::string& brokenKeys)
{
    std::string text;
    for (int i = 0; i < objects; ++i) {
        text += std::string(i ? ",\n" : "") + R"({"name": "O)" + std::to_string(i) + R"(", "position": [1, 2, 3], )"
                + R"("components": [{"type": "Recorder", "number": )" + std::to_string(i) + "}]"
                + (i == broken ? ", " + brokenKeys : "") + "}";
    }
    return text;
}

TEST_F(SceneReader, ACopyOfATemplateIsTheSameWhereverItsKeysStand)
{
    struct Copy {
        const char* text;
        const char* componentAt;
    };
    const Copy copies[] = {
        {R"({"template": "Box", "name": "B", "position": [0, 0, 5],
            "components": [{"type": "Recorder", "number": 9}], "children": [{"name": "Extra"}]})",
            "s.json: /objects/0/components/0"},
        {R"({"children": [{"name": "Extra"}], "components": [{"type": "Recorder", "number": 9}],
            "position": [0, 0, 5], "name": "B", "template": "Box"})",
            "s.json: /objects/0/components/0"},
        {R"({"name": "B", "components": [{"type": "Recorder", "number": 1}, {"type": "Recorder", "number": 9}],
            "template": "Box", "children": [{"name": "Extra"}], "position": [0, 0, 5]})",
            "s.json: /objects/0/components/1"},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.text);
        const eng::Parsed<eng::SceneDesc> parsed = parse(copy.text);
        ASSERT_TRUE(parsed) << parsed.error;
        ASSERT_EQ(parsed.value->roots.size(), 1u);
        const eng::ObjectDesc& b = parsed.value->roots[0];
        EXPECT_EQ(b.name, "B");
        EXPECT_EQ(b.tag, "box");
        EXPECT_EQ(b.layer, 2);
        EXPECT_EQ(b.position, eng::Vec3(0, 0, 5));
        EXPECT_TRUE(b.templateRoot);
        ASSERT_EQ(b.components.size(), 1u);
        EXPECT_EQ(*b.components[0].fields, json({{"label", "box"}, {"number", 9}}));
        EXPECT_FALSE(b.components[0].enabled) << "the copy leaves the template's switch as it is";
        EXPECT_EQ(b.components[0].where, copy.componentAt);
        ASSERT_EQ(b.children.size(), 2u);
        EXPECT_EQ(b.children[0].name, "Lid");
        EXPECT_EQ(b.children[1].name, "Extra");
    }
    // A copy that sets the switch, and one that adds a component of another type.
    const eng::Parsed<eng::SceneDesc> parsed =
        parse(R"({"template": "Box", "components": [{"type": "Recorder", "enabled": true}]},
                 {"template": "Box", "name": "C", "components": [{"type": "Waiter"}]})");
    ASSERT_TRUE(parsed) << parsed.error;
    const eng::ObjectDesc& on = parsed.value->roots[0];
    EXPECT_EQ(on.name, "Box");
    EXPECT_TRUE(on.components[0].enabled);
    EXPECT_EQ(*on.components[0].fields, json({{"label", "box"}, {"number", 3}}));
    const eng::ObjectDesc& two = parsed.value->roots[1];
    ASSERT_EQ(two.components.size(), 2u);
    EXPECT_EQ(two.components[1].type->name, "Waiter");
    EXPECT_TRUE(two.components[1].enabled);
}

TEST_F(SceneReader, AnErrorDeepInABigFileNamesItsPlace)
{
    const eng::Parsed<eng::SceneDesc> whole = parse(bigScene(2000, -1, ""));
    ASSERT_TRUE(whole) << whole.error;
    ASSERT_EQ(whole.value->roots.size(), 2000u);
    EXPECT_EQ(*whole.value->roots[1999].components[0].fields, json({{"number", 1999}}));
    EXPECT_EQ(whole.value->roots[1999].components[0].where, "s.json: /objects/1999/components/0");

    struct Case {
        const char* name;
        std::string keys;
        std::string says;
    };
    const Case cases[] = {
        {"bad position", R"("scale": [1, "x", 1])", "s.json: /objects/1234/scale: expected three numbers [x, y, z], each within a float's range"},
        {"unknown key", R"("colour": 3)", "s.json: /objects/1234/colour: unknown object key 'colour'"},
        {"deep child", R"("children": [{"name": "A"}, {"name": "B", "components": [{"type": "Nope"}]}])",
            "s.json: /objects/1234/children/1/components/0/type: unknown component type 'Nope'"},
        {"nameless child", R"("children": [{"name": "A"}, {"tag": "x"}])", "s.json: /objects/1234/children/1: an object needs a \"name\""},
        {"unknown field", R"("components": [{"type": "Recorder", "colour": [1, {"a": 2}]}])",
            "s.json: /objects/1234/components/0/colour: component Recorder has no field 'colour'"},
        {"field of the wrong shape in a component", R"("components": {"type": "Recorder"})",
            "s.json: /objects/1234/components: expected an array of components"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error(bigScene(2000, 1234, c.keys)), c.says);
    }
    // Malformed JSON after a wrong value is what the file is refused for, with its line.
    const std::string broken = error(bigScene(2000, 10, R"("layer": 99)") + ", {");
    EXPECT_NE(broken.find("s.json: line 2000, column"), std::string::npos) << broken;
    EXPECT_NE(broken.find("malformed JSON"), std::string::npos) << broken;
}

TEST_F(SceneReader, MalformedJsonIsRefusedWithItsLineAndColumn)
{
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const std::string head = "{\"name\": \"S\",\n \"objects\": ";
    const std::vector<Case> cases = {
        {"empty text", "", "m.json: line 1, column 1: malformed JSON"},
        {"comma after the last entry", head + "[{\"name\": \"A\"},]}", "m.json: line 2, column 28: malformed JSON"},
        {"comma after the last key", head + "[], }", "m.json: line 2, column 17: malformed JSON"},
        {"NaN", head + "[{\"name\": \"A\", \"layer\": NaN}]}", "m.json: line 2, column 37: malformed JSON"},
        {"Infinity", head + "[{\"name\": \"A\", \"layer\": -Infinity}]}", "m.json: line 2, column 38: malformed JSON"},
        {"junk after the document", head + "[]} x", "m.json: line 2, column 17: malformed JSON"},
        {"a second document", head + "[]}\n{}", "m.json: line 3, column 1: malformed JSON"},
        {"a NUL byte after the document", head + std::string("[]}\0x", 5), "m.json: line 2, column 16: malformed JSON (a NUL byte)"},
        {"a byte that is not UTF-8", head + "[{\"name\": \"\xff\"}]}", "m.json: line 2, column 24: malformed JSON"},
        {"an overlong UTF-8 form", head + "[{\"name\": \"\xc0\x80\"}]}", "m.json: line 2, column 24: malformed JSON"},
        {"a surrogate in UTF-8", head + "[{\"name\": \"\xed\xa0\x80\"}]}", "m.json: line 2, column 24: malformed JSON"},
        {"an escaped low surrogate alone", head + "[{\"name\": \"\\udc00\"}]}", "m.json: line 2, column 31: malformed JSON (a \\u escape of half a surrogate pair)"},
        {"half a surrogate pair after a wrong key", head + "[{\"name\": \"A\", \"colour\": 1}, {\"name\": \"\\udc00\"}]}",
            "m.json: line 2, column 59: malformed JSON (a \\u escape"},
        {"an escaped high surrogate alone", head + "[{\"name\": \"\\ud800x\"}]}", "m.json: line 2, column 24: malformed JSON"},
        {"a tab inside a string", head + "[{\"name\": \"a\tb\"}]}", "m.json: line 2, column 25: malformed JSON"},
        {"a leading zero", head + "[{\"name\": \"A\", \"layer\": 01}]}", "m.json: line 2, column 38: malformed JSON"},
        {"a number without digits after the point", head + "[{\"name\": \"A\", \"layer\": 1.}]}", "m.json: line 2, column 39: malformed JSON"},
        {"a zero with an exponent above 308", head + "[{\"name\": \"A\", \"layer\": 0e400}]}", "m.json: line 2, column 37: malformed JSON"},
        {"a comment never closed", head + "[] /* }", "m.json: line 2, column 20: malformed JSON"},
        {"a lone slash", head + "[] / }", "m.json: line 2, column 17: malformed JSON"},
        {"a text that stops", head + "[{\"name\": \"A", "m.json: line 2, column 25: malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Parsed<eng::SceneDesc> parsed = eng::parseScene(c.text, "m.json", dir_.path() / "templates");
        EXPECT_FALSE(parsed);
        EXPECT_EQ(parsed.error.substr(0, c.says.size()), c.says) << parsed.error;
    }
}

TEST_F(SceneReader, CommentsAMarkAndEscapesAreRead)
{
    const std::string text = "\xEF\xBB\xBF// a scene\n{/* its name */ \"name\": \"S\", // the objects\n"
                             "\"objects\": [{\"name\": \"\\ud83d\\ude00 \\u00e9\xc3\xa9\\n\\\"\", /**/ \"tag\": \"a\\u0000b\"}] /* end */}\n// last";
    const eng::Parsed<eng::SceneDesc> parsed = eng::parseScene(text, "m.json", dir_.path() / "templates");
    ASSERT_TRUE(parsed) << parsed.error;
    ASSERT_EQ(parsed.value->roots.size(), 1u);
    EXPECT_EQ(parsed.value->roots[0].name, "\xf0\x9f\x98\x80 \xc3\xa9\xc3\xa9\n\"");
    EXPECT_EQ(parsed.value->roots[0].tag, std::string("a\0b", 3));
}

TEST_F(SceneReader, NumbersKeepTheKindAndBitsTheyHadInNlohmannJson)
{
    const std::string numbers =
        "0, -0, 1, -1, 4294967296, -2147483649, 18446744073709551615, 18446744073709551616, -9223372036854775808, "
        "-9223372036854775809, 123456789012345678901234567890, 0.0, -0.0, 1.5, 0.1, 0.30000000000000004, 1E5, 1e+5, "
        "2.5e-3, 3.4028235e38, 1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324, 1e-400, -1e-400, "
        "1.00000000000000011102230246251565404236316680908203125, 9007199254740993, 9007199254740993.0, 0."
        + std::string(300, '0') + "1e299, 1" + std::string(300, '0');
    const eng::Parsed<eng::SceneDesc> parsed =
        parse(R"({"name": "A", "components": [{"type": "Recorder", "list": [)" + numbers + "]}]}");
    ASSERT_TRUE(parsed) << parsed.error;
    const json& read = parsed.value->roots.at(0).components.at(0).fields->at("list");
    const json expected = json::parse("[" + numbers + "]");
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(expected[i].dump());
        EXPECT_EQ(read[i].type(), expected[i].type());
        if (expected[i].is_number_float()) {
            const double a = read[i].get<double>();
            const double b = expected[i].get<double>();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
        } else {
            EXPECT_EQ(read[i], expected[i]);
        }
    }
}

TEST_F(SceneReader, TemplateFileErrorsNameTheTemplateFile)
{
    dir_.write("templates/Broken.json", "{\"name\": \"Broken\",\n  \"tag\": }");
    dir_.write("templates/Bad.json", R"({"name": "Bad", "children": [{"name": "K", "position": [0, 0]}]})");
    dir_.write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    dir_.write("templates/List.json", R"([{"name": "List"}])");
    const std::string templates = (dir_.path() / "templates").string();
    struct Case {
        std::string name;
        std::string says;
    };
    const Case cases[] = {
        {"Broken", "s.json: /objects/0/template: template file " + templates + "/Broken.json: line 2, column"},
        {"Bad", templates + "/Bad.json: /children/0/position: expected three numbers"},
        {"Loop", "/Loop.json: /: objects nested too deeply (a template that includes itself?)"},
        {"List", templates + "/List.json: /: an object entry must be a JSON object"},
        {"Missing", "s.json: /objects/0/template: template 'Missing' not found"},
        {"../Box", "s.json: /objects/0/template: bad template name '../Box'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = error(R"({"name": "A", "template": ")" + c.name + "\"}");
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The game's own copies at run time read templates the same way.
        const eng::Parsed<eng::ObjectDesc> alone = eng::parseTemplate(c.name, dir_.path() / "templates");
        EXPECT_FALSE(alone);
        EXPECT_FALSE(alone.error.empty());
    }
    const eng::Parsed<eng::ObjectDesc> box = eng::parseTemplate("Box", dir_.path() / "templates");
    ASSERT_TRUE(box) << box.error;
    EXPECT_TRUE(box.value->templateRoot);
    EXPECT_EQ(box.value->children.size(), 1u);
}

TEST_F(SceneReader, ATemplateIsReadAgainWhenItOrATemplateInsideItChanges)
{
    dir_.write("templates/Crate.json", R"({"name": "Crate", "children": [{"template": "Box", "name": "Inner"}]})");
    const std::string copy = R"({"template": "Crate", "name": "C"})";
    // The tag of the copy's inner box, or the error of the parse.
    const auto innerTag = [&] {
        const eng::Parsed<eng::SceneDesc> parsed = parse(copy);
        if (!parsed) {
            return parsed.error;
        }
        return parsed.value->roots.at(0).children.at(0).tag;
    };
    EXPECT_EQ(innerTag(), "box");
    EXPECT_EQ(innerTag(), "box");

    struct Change {
        const char* file;
        const char* text; // nullptr removes the file
        std::string says;
    };
    const Change changes[] = {
        {"templates/Box.json", R"({"name": "Box", "tag": "lid"})", "lid"},
        {"templates/Crate.json", R"({"name": "Crate", "children": [{"template": "Box", "name": "Inner", "tag": "own"}]})", "own"},
        {"templates/Crate.json", R"({"name": "Crate", "children": [{"template": "Box", "name": "Inner"}]})", "lid"},
        {"templates/Box.json", R"({"name": "Box", "tag": })", "Box.json: line 1, column"},
        {"templates/Box.json", nullptr, "template 'Box' not found"},
        {"templates/Box.json", R"({"name": "Box", "tag": "back"})", "back"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.file) + " -> " + (change.text ? change.text : "removed"));
        if (change.text) {
            dir_.write(change.file, change.text);
        } else {
            std::filesystem::remove(dir_.path() / change.file);
        }
        const std::string said = innerTag();
        EXPECT_NE(said.find(change.says), std::string::npos) << said;
        // Read twice, the same answer.
        EXPECT_EQ(innerTag(), said);
    }
}

} // namespace
