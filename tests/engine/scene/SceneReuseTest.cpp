/*
 * Checks that reading an unchanged scene again gives back the same description, and that a change
 * to anything it was built from gives a new one: its text, its templates, nested ones included, or
 * a component type. The SceneReuse tests keep templates in a temporary folder, read scenes from
 * strings and compare flattened summaries or component fields. The last test goes through a whole
 * engine, editing a scene file between loads. Steps within the tests build on the files left by
 * earlier ones, so their order matters.
 */
#include "engine/EngineFixture.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;
using testing_support::TempDir;

class SceneReuse : public ::testing::Test {
protected:
    SceneReuse()
    {
        // The types must be registered before a read meets "Recorder" in a template or scene.
        testing_support::registerTestComponents();
        dir_.write("templates/Box.json", R"({"name": "Box", "tag": "box",
            "components": [{"type": "Recorder", "label": "box", "number": 3}]})");
        // Crate pulls in Box, so a scene that names only Crate still depends on both files.
        dir_.write("templates/Crate.json", R"({"name": "Crate", "children": [{"template": "Box", "name": "Inner"}]})");
    }

    // Takes the objects as JSON separated by commas and wraps them in a scene. The scene text
    // itself is never written to disk; just the templates are files.
    eng::Parsed<std::shared_ptr<const eng::SceneDesc>> read(const std::string& objects) const
    {
        return eng::readScene(R"({"name": "S", "objects": [)" + objects + "]}", "s.json", dir_.path() / "templates");
    }

    TempDir dir_;
};

// What a scene of a box, a crate and an own object reads as: the tags and numbers, or the error.
std::string summary(const eng::Parsed<std::shared_ptr<const eng::SceneDesc>>& parsed)
{
    // A failed read yields its error text, so callers can look for an expected error and an
    // expected object in the same way.
    if (!parsed) {
        return parsed.error;
    }
    std::string text;
    const auto add = [&](const eng::ObjectDesc& o) {
        // Writes name, tag, then type and number for each component, and a closing space:
        // "Box:box:Recorder=3 ". A component without a number shows 0.
        text += o.name + ":" + o.tag;
        for (const eng::ComponentDesc& c : o.components) {
            text += ":" + c.type->name + "=" + c.fields->value("number", json(0)).dump();
        }
        text += " ";
    };
    // Goes two levels deep, roots and their children, which is as far as these scenes nest.
    for (const eng::ObjectDesc& root : (*parsed.value)->roots) {
        add(root);
        for (const eng::ObjectDesc& child : root.children) {
            add(child);
        }
    }
    return text;
}

TEST_F(SceneReuse, ASceneReadAgainFollowsItsTextItsTemplatesAndItsTypes)
{
    const std::string scene = R"({"template": "Box"}, {"template": "Crate"},
                                 {"name": "Own", "components": [{"type": "Recorder", "number": 1}]})";
    const auto first = read(scene);
    ASSERT_TRUE(first) << first.error;
    EXPECT_EQ(summary(first), "Box:box:Recorder=3 Crate:Untagged Inner:box:Recorder=3 Own:Untagged:Recorder=1 ");
    const auto again = read(scene);
    ASSERT_TRUE(again) << again.error;
    // Compares addresses, not contents. As first still holds its description, a newly built one
    // could not have landed at the same address.
    EXPECT_EQ(again.value->get(), first.value->get()) << "an unchanged scene is not read again";

    // One edit and a piece of the summary or error that must follow from it.
    struct Change {
        const char* what;
        const char* file; // nullptr: the scene's own text changes
        const char* text; // nullptr removes the file
        std::string says;
    };
    // Rows apply in order, each on top of the last. The second leaves Box without components,
    // which is why the third expects "Inner:own " with no Recorder part, and the last brings back
    // the file that the row before it removed.
    const Change changes[] = {
        {"the scene's text", nullptr, R"("number": 2)", "Own:Untagged:Recorder=2 "},
        {"a template it copies", "templates/Box.json", R"({"name": "Box", "tag": "lid"})", "Box:lid Crate:Untagged Inner:lid "},
        {"a template inside one it copies", "templates/Crate.json",
         R"({"name": "Crate", "children": [{"template": "Box", "name": "Inner", "tag": "own"}]})", "Inner:own "},
        {"a template turned malformed", "templates/Box.json", R"({"name": "Box", "tag": })", "Box.json: line 1, column"},
        {"a template removed", "templates/Box.json", nullptr, "template 'Box' not found"},
        {"a template back", "templates/Box.json", R"({"name": "Box", "tag": "back"})", "Box:back "},
    };
    std::string own = R"("number": 1)";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (!change.file) {
            // The new number stays for the rows after it, so from then on the scene text is
            // constant and only the template files differ.
            own = change.text;
        } else if (change.text) {
            dir_.write(change.file, change.text);
        } else {
            std::filesystem::remove(dir_.path() / change.file);
        }
        const std::string text = R"({"template": "Box"}, {"template": "Crate"},
                                    {"name": "Own", "components": [{"type": "Recorder", )" + own + "}]}";
        const std::string said = summary(read(text));
        EXPECT_NE(said.find(change.says), std::string::npos) << said;
        // Covers failures too: a malformed or removed template must give the same error on the
        // second read as on the first.
        EXPECT_EQ(summary(read(text)), said) << "read twice, the same answer";
    }

    // A component type registered anew under the same name: the scene names the new one.
    const std::string probe = R"({"name": "P", "components": [{"type": "ReuseProbe"}]})";
    eng::TypeRegistry::get().add<testing_support::Recorder>("ReuseProbe");
    const auto before = read(probe);
    ASSERT_TRUE(before) << before.error;
    // The probe's text is the same in both reads, so nothing but this registration can tell them
    // apart.
    eng::TypeRegistry::get().add<testing_support::Waiter>("ReuseProbe");
    const auto after = read(probe);
    ASSERT_TRUE(after) << after.error;
    EXPECT_EQ((*after.value)->roots.at(0).components.at(0).type, eng::TypeRegistry::get().find("ReuseProbe"));

    // The same text with another templates folder reads that folder's templates.
    TempDir other;
    other.write("templates/Box.json", R"({"name": "Box", "tag": "elsewhere"})");
    // Calls readScene directly because read() always passes the fixture's own templates folder.
    const auto elsewhere = eng::readScene(R"({"name": "S", "objects": [{"template": "Box"}]})", "s.json", other.path() / "templates");
    EXPECT_EQ(summary(elsewhere), "Box:elsewhere ");
}

TEST_F(SceneReuse, CopiesThatSetFieldsLeaveTheTemplatesFieldsAsTheyAre)
{
    // Three ways to use a template: overriding one field, copying it as it is, and adding a child
    // to a template that already has one.
    const auto parsed = read(R"({"template": "Box", "name": "Set", "components": [{"type": "Recorder", "number": 9}]},
                                {"template": "Box", "name": "Plain"},
                                {"template": "Crate", "children": [{"template": "Box", "name": "Extra",
                                  "components": [{"type": "Recorder", "label": "extra"}]}]})");
    ASSERT_TRUE(parsed) << parsed.error;
    const eng::SceneDesc& scene = **parsed.value;
    // Overrides merge field by field: number becomes 9 while label stays "box". Fields are reached
    // through a pointer, so an override written through a shared one would show up in the copies
    // checked next.
    EXPECT_EQ(*scene.roots.at(0).components.at(0).fields, json({{"label", "box"}, {"number", 9}}));
    EXPECT_EQ(*scene.roots.at(1).components.at(0).fields, json({{"label", "box"}, {"number", 3}}));
    EXPECT_EQ(*scene.roots.at(2).children.at(0).components.at(0).fields, json({{"label", "box"}, {"number", 3}}));
    // The added child comes after the template's own, so Inner is at 0 and Extra at 1. Extra
    // changes the label and keeps the template's 3.
    EXPECT_EQ(*scene.roots.at(2).children.at(1).components.at(0).fields, json({{"label", "extra"}, {"number", 3}}));
    // Asks for the template by itself after the scene was built, to show that neither 9 nor
    // "extra" found its way into it.
    const eng::Parsed<eng::ObjectDesc> box = eng::parseTemplate("Box", dir_.path() / "templates");
    ASSERT_TRUE(box) << box.error;
    EXPECT_EQ(*box.value->components.at(0).fields, json({{"label", "box"}, {"number", 3}}));
}

class SceneReload : public testing_support::EngineTest {};

// A scene file edited between two loads of it loads as it now reads, synchronously and not.
TEST_F(SceneReload, ALevelLoadedAgainAfterItsFileChangedHasTheNewObjects)
{
    TempDir scenes;
    scenes.write("list.json", R"({"scenes": [{"name": "Edited", "file": "Edited.json"}]})");
    // Replaces the whole file with a scene of one object, so the name found after a load tells
    // which version was read.
    const auto write = [&](const std::string& name) {
        scenes.write("Edited.json", R"({"name": "Edited", "objects": [{"name": ")" + name + R"("}]})");
    };
    write("First");
    // The scene list and the scene it names are both written before the engine is made on this
    // folder.
    makeEngine(scenes.path());
    ASSERT_TRUE(engine->loadSceneNow("Edited"));
    EXPECT_NE(engine->scene().findByPath("/First"), nullptr);
    // Loading the unchanged file again must still give a scene with its object in it.
    ASSERT_TRUE(engine->loadSceneNow("Edited"));
    EXPECT_NE(engine->scene().findByPath("/First"), nullptr);
    write("Second");
    ASSERT_TRUE(engine->loadSceneNow("Edited"));
    // Finding the new object is not enough; the old one must be gone as well.
    EXPECT_EQ(engine->scene().findByPath("/First"), nullptr);
    EXPECT_NE(engine->scene().findByPath("/Second"), nullptr);
    write("Third");
    const auto op = engine->loadSceneAsync("Edited");
    // The asynchronous load is given frames to finish in. The limit of ten makes a load that never
    // completes fail at the assertion below instead of hanging the test.
    for (int i = 0; i < 10 && !op->isDone(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(engine->scene().name(), "Edited");
    EXPECT_NE(engine->scene().findByPath("/Third"), nullptr);
}

} // namespace
