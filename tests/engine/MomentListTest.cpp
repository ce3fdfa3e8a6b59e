#include "engine/EngineFixture.h"

#include <functional>
#include <stdexcept>
#include <string>

using namespace testing_support;
using eng::FrameMoment;
using Lines = std::vector<std::string>;

namespace {

// Runs every per-frame moment; on its next update it runs `then` once.
class Actor : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Actor>&) {}
    void fixedUpdate() override { journal().push_back(label + ":fixedUpdate"); }
    void update() override
    {
        journal().push_back(label + ":update");
        if (then) {
            auto fn = std::move(then);
            then = nullptr;
            fn();
        }
    }
    void lateUpdate() override { journal().push_back(label + ":lateUpdate"); }

    std::string label;
    std::function<void()> then;
};

// Overrides late update alone, through a base that overrides nothing.
class LateBase : public eng::Component {};
class OnlyLate : public LateBase {
public:
    static void reflect(eng::TypeBuilder<OnlyLate>&) {}
    void lateUpdate() override { journal().push_back(label + ":lateUpdate"); }
    std::string label;
};

class MomentLists : public EngineTest {
protected:
    MomentLists()
    {
        auto& types = eng::TypeRegistry::get();
        if (!types.find("MomentActor")) {
            types.add<Actor>("MomentActor");
            types.add<OnlyLate>("MomentOnlyLate");
        }
    }

    // Objects A, B, C, D at the roots, each with an Actor labelled by its name, started.
    void makeActors()
    {
        for (const char* name : {"A", "B", "C", "D"}) {
            Actor& a = engine->createObject(name).addComponent<Actor>();
            a.label = name;
            actors.push_back(&a);
        }
        frames(1);
        journal().clear();
    }

    // The update lines of one frame too short for a physics step.
    Lines updatesOfOneFrame()
    {
        journal().clear();
        engine->frame(0.001f);
        Lines out;
        for (const std::string& line : journal()) {
            if (line.find(":update") != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    bool running(FrameMoment m, const eng::Component& c) const { return engine->scene().running(m).contains(c); }

    std::vector<Actor*> actors;
};

TEST_F(MomentLists, ATypeIsListedOnlyForTheMomentsItOverrides)
{
    eng::Object& o = engine->createObject("L");
    OnlyLate& late = o.addComponent<OnlyLate>();
    late.label = "L";
    Actor& actor = o.addComponent<Actor>();
    actor.label = "X";
    EXPECT_FALSE(running(FrameMoment::FixedUpdate, late));
    EXPECT_FALSE(running(FrameMoment::Update, late));
    EXPECT_TRUE(running(FrameMoment::LateUpdate, late));
    for (FrameMoment m : {FrameMoment::FixedUpdate, FrameMoment::Update, FrameMoment::LateUpdate}) {
        EXPECT_TRUE(running(m, actor));
    }
    journal().clear();
    frames(2);
    EXPECT_EQ(journal(), (Lines{"X:update", "L:lateUpdate", "X:lateUpdate", "X:fixedUpdate", "X:update",
                                "L:lateUpdate", "X:lateUpdate"}));
}

TEST_F(MomentLists, ChangesDuringAPassActAsOnTheWholeList)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<Actor*>&)> onAUpdate;
        Lines thisFrame;
        Lines nextFrame;
    };
    const std::vector<Case> cases = {
        {"disable a later one", [](std::vector<Actor*>& a) { a[2]->setEnabled(false); }, {"A:update", "B:update", "D:update"},
         {"A:update", "B:update", "D:update"}},
        {"disable and re-enable a later one",
         [](std::vector<Actor*>& a) {
             a[2]->setEnabled(false);
             a[2]->setEnabled(true);
         },
         {"A:update", "B:update", "C:update", "D:update"}, {"A:update", "B:update", "C:update", "D:update"}},
        {"deactivate and reactivate a later object",
         [](std::vector<Actor*>& a) {
             a[3]->object().setActive(false);
             a[3]->object().setActive(true);
         },
         {"A:update", "B:update", "C:update", "D:update"}, {"A:update", "B:update", "C:update", "D:update"}},
        {"destroy a later one", [this](std::vector<Actor*>& a) { engine->destroy(a[1]->object()); }, {"A:update", "C:update", "D:update"},
         {"A:update", "C:update", "D:update"}},
        {"add a component: it starts next frame",
         [this](std::vector<Actor*>& a) { a[0]->object().addComponent<Actor>().label = "N"; },
         {"A:update", "B:update", "C:update", "D:update"}, {"A:update", "B:update", "C:update", "D:update", "N:update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngine(fixtureScenes());
        actors.clear();
        makeActors();
        actors[0]->then = [&] { c.onAUpdate(actors); };
        EXPECT_EQ(updatesOfOneFrame(), c.thisFrame);
        EXPECT_EQ(updatesOfOneFrame(), c.nextFrame);
    }
}

TEST_F(MomentLists, AComponentEnabledDuringTheUpdatePassGetsItsTurnOnlyIfItComesLater)
{
    makeActors();
    actors[0]->setEnabled(false);
    actors[3]->setEnabled(false);
    actors[1]->then = [&] {
        actors[0]->setEnabled(true);
        actors[3]->setEnabled(true);
    };
    EXPECT_EQ(updatesOfOneFrame(), (Lines{"B:update", "C:update", "D:update"}));
    EXPECT_EQ(updatesOfOneFrame(), (Lines{"A:update", "B:update", "C:update", "D:update"}));
}

TEST_F(MomentLists, ALongPassKeepsItsPlaceThroughACopyAndAnError)
{
    // Longer than the pass looks ahead, so that what it fetches early is changed behind it.
    std::vector<Actor*> many;
    for (int i = 0; i < 100; ++i) {
        Actor& a = engine->createObject("M" + std::to_string(i)).addComponent<Actor>();
        a.label = std::to_string(i);
        many.push_back(&a);
    }
    frames(1);
    many[50]->setEnabled(false);
    many[10]->then = [&] {
        many[50]->setEnabled(true);
        many[40]->setEnabled(false);
        engine->destroy(many[70]->object());
        many[5]->object().addComponent<Actor>().label = "new";
        throw std::runtime_error("tenth fails");
    };
    Lines thisFrame;
    Lines nextFrame;
    for (int i = 0; i < 100; ++i) {
        if (i != 40 && i != 70) {
            thisFrame.push_back(std::to_string(i) + ":update");
            nextFrame.push_back(std::to_string(i) + ":update");
        }
    }
    nextFrame.push_back("new:update");
    EXPECT_EQ(updatesOfOneFrame(), thisFrame);
    EXPECT_TRUE(logHas("tenth fails"));
    EXPECT_EQ(updatesOfOneFrame(), nextFrame);
}

TEST_F(MomentLists, DisabledAndDestroyedComponentsLeaveTheLists)
{
    makeActors();
    actors[0]->setEnabled(false);
    actors[1]->object().setActive(false);
    engine->destroy(actors[2]->object());
    for (FrameMoment m : {FrameMoment::FixedUpdate, FrameMoment::Update, FrameMoment::LateUpdate}) {
        EXPECT_FALSE(running(m, *actors[0]));
        EXPECT_FALSE(running(m, *actors[1]));
        EXPECT_FALSE(running(m, *actors[2]));
        EXPECT_TRUE(running(m, *actors[3]));
        EXPECT_EQ(engine->scene().running(m).size(), 1u);
    }
    EXPECT_EQ(updatesOfOneFrame(), Lines{"D:update"});
    actors[1]->object().setActive(true);
    actors[0]->setEnabled(true);
    EXPECT_EQ(updatesOfOneFrame(), (Lines{"A:update", "B:update", "D:update"}));
}

TEST_F(MomentLists, AListKeepsCreationOrderThroughGapsAndRefills)
{
    makeActors();
    for (int i = 0; i < 6; ++i) {
        actors.push_back(&engine->createObject("E").addComponent<Actor>());
    }
    eng::ComponentList list;
    auto members = [&] {
        std::vector<eng::Component*> out;
        list.copyTo(out);
        return out;
    };
    std::vector<eng::Component*> expected;
    for (int i : {7, 2, 9, 0, 5, 2, 8, 1}) {
        list.add(*actors[i]);
    }
    for (int i : {0, 1, 2, 5, 7, 8, 9}) {
        expected.push_back(actors[i]);
    }
    EXPECT_EQ(members(), expected);
    EXPECT_EQ(list.size(), 7u);
    // Removing most of them tidies the gaps away; adding back refills or inserts in order.
    for (int i : {9, 0, 5, 2, 8, 4}) {
        list.remove(*actors[i]);
    }
    EXPECT_EQ(members(), (std::vector<eng::Component*>{actors[1], actors[7]}));
    for (int i : {9, 3, 0}) {
        list.add(*actors[i]);
    }
    EXPECT_EQ(members(), (std::vector<eng::Component*>{actors[0], actors[1], actors[3], actors[7], actors[9]}));
    EXPECT_TRUE(list.contains(*actors[3]));
    EXPECT_FALSE(list.contains(*actors[2]));
    EXPECT_EQ(list.size(), 5u);
    // One made after every member joins the end of the copy already taken.
    auto& later = engine->createObject("F").addComponent<Actor>();
    list.add(later);
    EXPECT_EQ(members(), (std::vector<eng::Component*>{actors[0], actors[1], actors[3], actors[7], actors[9], &later}));
}

TEST_F(MomentLists, AWalkedListKeepsItsMembersUntilTheWalkEnds)
{
    makeActors();
    eng::ComponentList list;
    list.add(*actors[0]);
    list.add(*actors[2]);
    list.beginWalk();
    const std::vector<eng::Component*>& walked = list.members();
    const std::vector<eng::Component*> atStart = walked;
    list.add(*actors[3]);
    list.add(*actors[1]);
    list.remove(*actors[0]);
    EXPECT_EQ(walked, atStart);
    EXPECT_EQ(list.size(), 3u);
    list.endWalk();
    EXPECT_EQ(list.members(), (std::vector<eng::Component*>{actors[1], actors[2], actors[3]}));
}

} // namespace
