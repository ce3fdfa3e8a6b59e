#include "engine/EngineFixture.h"

#include <chrono>
#include <thread>

using namespace testing_support;
using eng::Object;
using Lines = std::vector<std::string>;

namespace {

class Lifecycle : public EngineTest {
protected:
    Lines take()
    {
        Lines out = journal();
        journal().clear();
        return out;
    }
    Lines without(const Lines& lines, const std::string& part)
    {
        Lines out;
        for (const auto& l : lines) {
            if (l.find(part) == std::string::npos) {
                out.push_back(l);
            }
        }
        return out;
    }
};

TEST_F(Lifecycle, MomentsRunInFrameOrder)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    // Creation runs at load, parents before children; inactive C gets nothing.
    EXPECT_EQ(take(), (Lines{"A:awake", "A:onEnable", "B:awake", "B:onEnable"}));

    frames(1); // 1/60 s: no physics step yet
    EXPECT_EQ(take(), (Lines{"A:start", "B:start", "A:update", "B:update", "A:lateUpdate", "B:lateUpdate"}));

    frames(1); // the accumulator now holds one 0.02 s step
    EXPECT_EQ(take(), (Lines{"A:fixedUpdate", "B:fixedUpdate", "A:update", "B:update", "A:lateUpdate", "B:lateUpdate"}));

    Object* a = engine->scene().findByPath("/A");
    a->setActive(false);
    EXPECT_EQ(take(), (Lines{"A:onDisable", "B:onDisable"}));
    EXPECT_FALSE(engine->scene().findByPath("/A/B")->activeInHierarchy());
    EXPECT_TRUE(engine->scene().findByPath("/A/B")->activeSelf());
    frames(1);
    EXPECT_EQ(take(), Lines{});

    Object* c = engine->scene().findByPath("/C");
    c->setActive(true);
    EXPECT_EQ(take(), (Lines{"C:awake", "C:onEnable"}));
    frames(1);
    EXPECT_EQ(without(take(), "fixed"), (Lines{"C:start", "C:update", "C:lateUpdate"}));

    a->setActive(true); // awake and start are not repeated
    EXPECT_EQ(take(), (Lines{"A:onEnable", "B:onEnable"}));
}

TEST_F(Lifecycle, DisabledComponentGetsAwakeButNoUpdates)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    auto* b = engine->scene().findByPath("/A/B")->getComponent<Recorder>();
    b->setEnabled(false);
    take();
    frames(1);
    EXPECT_EQ(take(), (Lines{"A:start", "A:update", "A:lateUpdate"}));
    b->setEnabled(true);
    EXPECT_EQ(take(), (Lines{"B:onEnable"}));
    frames(1);
    EXPECT_EQ(without(take(), "fixed"), (Lines{"B:start", "A:update", "B:update", "A:lateUpdate", "B:lateUpdate"}));
}

TEST_F(Lifecycle, TreeChangesInsideUpdateTakeEffectAtOnce)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    auto* a = engine->scene().findByPath("/A")->getComponent<Recorder>();
    Object* b = engine->scene().findByPath("/A/B");
    Object* c = engine->scene().findByPath("/C");
    a->deactivateOnUpdate.set(b);
    a->activateOnUpdate.set(c);
    take();
    frames(1);
    // B is switched off before its own update; C wakes in the middle of the frame and starts next frame.
    EXPECT_EQ(take(), (Lines{"A:start", "B:start", "A:update", "B:onDisable", "C:awake", "C:onEnable", "A:lateUpdate"}));
    frames(1);
    EXPECT_EQ(without(take(), "fixed"), (Lines{"C:start", "A:update", "C:update", "A:lateUpdate", "C:lateUpdate"}));
}

TEST_F(Lifecycle, DestroyedObjectsReadAsEmptyAtOnce)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    auto* a = engine->scene().findByPath("/A")->getComponent<Recorder>();
    Object* b = engine->scene().findByPath("/A/B");
    eng::Handle<Object> handle(b);
    eng::Handle<Recorder> component(b->getComponent<Recorder>());
    a->destroyOnUpdate.set(b);
    take();
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(component);
    EXPECT_FALSE(a->destroyOnUpdate);
    EXPECT_EQ(engine->scene().findByPath("/A")->childCount(), 0u);
    EXPECT_EQ(take(), (Lines{"A:start", "B:start", "A:update", "B:onDisable", "B:onDestroy", "A:lateUpdate"}));
    frames(2); // the memory went at the end of the frame; nothing touches it
    EXPECT_EQ(without(take(), "fixed"), (Lines{"A:update", "A:lateUpdate", "A:update", "A:lateUpdate"}));
}

TEST_F(Lifecycle, SceneLoadReplacesEverything)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    eng::Handle<Object> old(engine->scene().findByPath("/A"));
    frames(1);
    take();
    engine->loadScene("Beta");
    EXPECT_TRUE(old); // a synchronous load takes effect at the start of the next frame
    frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(engine->sceneName(), "Beta");
    EXPECT_EQ(engine->buildIndex(), 1);
    const Lines seen = take();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "A:onDisable");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "H:awake"), seen.end());
}

TEST_F(Lifecycle, FieldsAndReferencesComeFromTheSceneFile)
{
    ASSERT_TRUE(engine->loadSceneNow("Beta"));
    Object* holder = engine->scene().findByPath("/Holder");
    auto* r = holder->getComponent<Recorder>();
    EXPECT_EQ(r->label, "H");
    EXPECT_EQ(r->number, 42);
    EXPECT_FLOAT_EQ(r->speed, 2.5f);
    EXPECT_EQ(r->target.get(), engine->scene().findByPath("/Holder/Kid"));
    ASSERT_EQ(r->list.size(), 3u);
    EXPECT_TRUE(r->list[0]);
    EXPECT_FALSE(r->list[1]); // unresolved path: left empty and logged
    EXPECT_FALSE(r->list[2]);
    EXPECT_TRUE(logHas("no object at '/Missing/Path'"));
    EXPECT_EQ(engine->findWithTag("Player"), holder);

    // A template instance: its references are relative to its own root.
    Object* crate = engine->scene().findByPath("/Crate1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag(), "crate");
    EXPECT_EQ(crate->position(), eng::Vec3(5, 0, 0));
    EXPECT_EQ(crate->getComponent<Recorder>()->target.get(), engine->scene().findByPath("/Crate1/Lid"));

    // A copy at a pose, made at run time.
    engine->callOperation(*r, "Spawn");
    Object* copy = engine->scene().roots().back();
    EXPECT_EQ(copy->name(), "Crate");
    EXPECT_EQ(copy->position(), eng::Vec3(1, 2, 3));
    EXPECT_EQ(copy->getComponent<Recorder>()->target.get(), copy->findChild("Lid"));
    EXPECT_EQ(copy->findChild("Lid")->position(), eng::Vec3(1, 3, 3));
}

TEST_F(Lifecycle, MissingReferenceStopsTheOperationAndIsLoggedOnce)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    auto* a = engine->scene().findByPath("/A")->getComponent<Recorder>();
    take();
    engine->callOperation(*a, "UseTarget");
    EXPECT_EQ(take(), (Lines{"A:before"}));
    int lines = 0;
    for (const auto& l : engine->log().lines()) {
        if (l == "MissingReference: Recorder on /A: field 'target' is not set") {
            ++lines;
        }
    }
    EXPECT_EQ(lines, 1);
    frames(2); // the game goes on
    EXPECT_FALSE(take().empty());
}

TEST_F(Lifecycle, BadScenesLeaveTheCurrentSceneInPlace)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    struct Case {
        const char* name;
        const char* logPart;
    };
    const Case cases[] = {
        {"Broken", "Broken.json: line 4, column"},
        {"Gone", "DoesNotExist.json cannot be read"},
        {"NoSuchScene", "'NoSuchScene' is not in the scene list"},
    };
    for (const Case& c : cases) {
        engine->loadScene(c.name);
        frames(1);
        EXPECT_EQ(engine->sceneName(), "Alpha") << c.name;
        EXPECT_TRUE(logHas(c.logPart)) << c.name;
    }
    auto op = engine->loadSceneAsync("Broken");
    frames(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(engine->sceneName(), "Alpha");
}

TEST_F(Lifecycle, StructuralErrorsNameTheFileAndPlace)
{
    TempDir dir;
    dir.write("list.json", R"({"scenes":[{"name":"X","file":"X.json"},{"name":"Y","file":"Y.json"},{"name":"Z","file":"Z.json"}]})");
    dir.write("X.json", R"({"name":"X","objects":[{"name":"A","components":[{"type":"NoSuchType"}]}]})");
    dir.write("Y.json", R"({"name":"Y","objects":[{"name":"A","components":[{"type":"Recorder","number":"seven"}]}]})");
    dir.write("Z.json", R"({"name":"Z","objects":[{"name":"A","components":[{"type":"Recorder","hidden":3}]}]})");
    makeEngine(dir.path());
    EXPECT_FALSE(engine->loadSceneNow("X"));
    EXPECT_TRUE(logHas("X.json: /objects/0/components/0/type: unknown component type 'NoSuchType'"));
    EXPECT_FALSE(engine->loadSceneNow("Y"));
    EXPECT_TRUE(logHas("Y.json: /objects/0/components/0/number: expected a whole number"));
    EXPECT_FALSE(engine->loadSceneNow("Z"));
    EXPECT_TRUE(logHas("field 'hidden' of Recorder is private state"));
}

class AsyncLoads : public Lifecycle, public ::testing::WithParamInterface<bool> {};

TEST_P(AsyncLoads, ProgressRisesThenTheSceneTakesOver)
{
    makeEngine(fixtureScenes(), GetParam());
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    auto op = engine->loadSceneAsync("Many");
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 2000 && seen.size() < 3; ++i) {
        if (GetParam()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the parse runs on its own thread
        }
        frames(1);
        if (seen.empty() || op->progress() > seen.back()) {
            seen.push_back(op->progress());
        }
        EXPECT_EQ(engine->sceneName(), "Alpha");
    }
    ASSERT_GE(seen.size(), 3u); // 200 objects, built 48 per frame
    for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
        frames(1);
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    frames(3);
    EXPECT_EQ(engine->sceneName(), "Alpha"); // held back
    op->allowSceneActivation = true;
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine->sceneName(), "Many");
    EXPECT_EQ(engine->scene().roots().size(), 200u);
    // Built before the scene went live, every component still answers the engine that loaded it.
    for (const eng::Component* c : engine->scene().components()) {
        ASSERT_EQ(&c->engine(), engine.get()) << c->object().name();
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndNot, AsyncLoads, ::testing::Bool());

TEST_F(Lifecycle, ComponentsOfTwoEnginesInOneThreadAnswerTheirOwn)
{
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    TempDir otherData;
    eng::EngineSettings s = eng::defaultEngineSettings();
    s.scenesDir = fixtureScenes();
    s.dataDir = otherData.path();
    s.echoLog = false;
    {
        eng::Engine other(s);
        ASSERT_TRUE(other.loadSceneNow("Beta"));
        eng::Component& added = other.createObject("Late").addComponent<Recorder>();
        EXPECT_EQ(&added.engine(), &other);
        for (const eng::Component* c : other.scene().components()) {
            EXPECT_EQ(&c->engine(), &other) << c->object().name();
        }
        for (const eng::Component* c : engine->scene().components()) {
            EXPECT_EQ(&c->engine(), engine.get()) << c->object().name();
        }
    }
    frames(1);
    EXPECT_EQ(&engine->find("A")->components().front()->engine(), engine.get());
}

struct Holder : eng::Component {
    static inline int counter = 5;
    static void reflect(eng::TypeBuilder<Holder>& t) { t.statik("counter", &Holder::counter); }
};

TEST_F(Lifecycle, ClassWideValuesSurviveLoadsUntilReset)
{
    static bool registered = false;
    if (!registered) {
        eng::TypeRegistry::get().add<Holder>("StaticHolder");
        registered = true;
    }
    Holder::counter = 9;
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    ASSERT_TRUE(engine->loadSceneNow("Beta"));
    EXPECT_EQ(Holder::counter, 9);
    const auto* s = eng::TypeRegistry::get().find("StaticHolder")->staticValue("counter");
    EXPECT_EQ(std::get<int>(s->get()), 9);
    eng::TypeRegistry::get().resetStatics();
    EXPECT_EQ(Holder::counter, 5);
}

} // namespace
