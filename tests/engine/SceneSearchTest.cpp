/*
 * Checks what a search for the first component of a type returns as the scene changes, and that
 * eng::input() gives the current engine's own input. The fixture registers two component types,
 * one derived from the other, and the search tests change the scene and search again. Each step
 * builds on the ones before it, so their order matters: a result remembered from an earlier search
 * would show up as a wrong pointer in a later one.
 */
#include "engine/EngineFixture.h"
#include "engine/input/Input.h"

using namespace testing_support;
using eng::Object;

namespace {

class Marker : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Marker>&) {}
};

class Special final : public Marker {
public:
    static void reflect(eng::TypeBuilder<Special>&) {}
};

class SceneSearch : public EngineTest {
protected:
    SceneSearch()
    {
        auto& types = eng::TypeRegistry::get();
        // GoogleTest builds the fixture anew for each test, while the registry may still hold the
        // types from an earlier one. Both are added together, so finding the first name answers
        // for both.
        if (!types.find("SearchMarker")) {
            types.add<Marker>("SearchMarker");
            types.add<Special>("SearchSpecial");
        }
    }
};

TEST_F(SceneSearch, FirstComponentFollowsEveryChangeOfTheScene)
{
    eng::Scene& scene = engine->scene();
    Object& holder = engine->createObject("Holder");
    Object& early = engine->createObject("Early");
    early.setParent(&holder);
    Marker& earlyMarker = early.addComponent<Marker>();
    // Only the parent is switched off here, and that must be enough to hide the child's marker
    // from the search.
    holder.setActive(false);
    EXPECT_EQ(scene.findFirst<Marker>(), nullptr);

    Object& later = engine->createObject("Later");
    Marker& laterMarker = later.addComponent<Marker>();
    EXPECT_EQ(scene.findFirst<Marker>(), &laterMarker) << "a component added after a search that found none";

    holder.setActive(true);
    EXPECT_EQ(scene.findFirst<Marker>(), &earlyMarker) << "an earlier one whose parent became active";

    early.setActive(false);
    EXPECT_EQ(scene.findFirst<Marker>(), &laterMarker) << "the found one's object deactivated";

    EXPECT_EQ(scene.findFirst<Special>(), nullptr);
    Special& special = engine->createObject("Special").addComponent<Special>();
    EXPECT_EQ(scene.findFirst<Special>(), &special);
    EXPECT_EQ(scene.findFirst<Marker>(), &laterMarker) << "a derived one made later does not come first";

    engine->destroy(later);
    EXPECT_EQ(scene.findFirst<Marker>(), &special) << "the found one destroyed, before the frame ends";
    frames(1);
    EXPECT_EQ(scene.findFirst<Marker>(), &special);

    early.setActive(true);
    EXPECT_EQ(scene.findFirst<Marker>(), &earlyMarker);
    engine->destroy(holder);
    EXPECT_EQ(scene.findFirst<Marker>(), &special) << "the found one's parent destroyed";
    engine->destroy(special.object());
    EXPECT_EQ(scene.findFirst<Special>(), nullptr);
    EXPECT_EQ(scene.findFirst<Marker>(), nullptr);
}

TEST_F(SceneSearch, FirstComponentIsSoughtInTheSceneNowLoaded)
{
    engine->createObject("Kept").addComponent<Marker>();
    // Makes sure a search has already found the marker, so that the null after loading shows the
    // earlier result was dropped.
    ASSERT_NE(engine->findFirst<Marker>(), nullptr);
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    EXPECT_EQ(engine->findFirst<Marker>(), nullptr);
    Marker& fresh = engine->createObject("Fresh").addComponent<Marker>();
    EXPECT_EQ(engine->findFirst<Marker>(), &fresh);
}

TEST_F(SceneSearch, InputIsTheCurrentEnginesOwn)
{
    auto first = std::make_unique<eng::Input>();
    eng::Input* firstInput = first.get();
    engine->addSystem(std::move(first));
    EXPECT_EQ(&eng::input(), firstInput);

    makeEngine(fixtureScenes());
    EXPECT_THROW(eng::input(), std::logic_error) << "the new engine has no input yet";
    auto second = std::make_unique<eng::Input>();
    eng::Input* secondInput = second.get();
    engine->addSystem(std::move(second));
    EXPECT_EQ(&eng::input(), secondInput);
}

} // namespace
