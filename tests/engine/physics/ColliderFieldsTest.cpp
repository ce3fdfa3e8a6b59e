#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

#include <functional>
#include <optional>

using namespace testing_support;
using eng::Vec3;

namespace {

class ColliderFields : public PhysicsBridgeTest {
protected:
    // Where a ray straight down from y = 10 at (x, z) first meets a solid collider; nullopt for nothing.
    static std::optional<float> topAt(float x, float z)
    {
        const auto hit = eng::Physics::raycast(Vec3(x, 10, z), Vec3(0, -1, 0));
        return hit ? std::optional<float>(10.0f - hit->distance) : std::nullopt;
    }
};

// The objects a case builds: the collider's object, under a parent, under a grandparent.
struct Tree {
    eng::Object* grandparent;
    eng::Object* parent;
    eng::Object* own;
};

// A collider that has lain still for many steps has a field written by code: the next step's ray
// sees the new shape, and once the old value is written back, the old shape again.
TEST_F(ColliderFields, ACollidersWrittenFieldTakesEffectAtTheNextStepEitherWay)
{
    using Build = std::function<void(Tree&)>;
    using Write = std::function<void(Tree&, bool changed)>;
    struct Case {
        const char* name;
        Build build;
        Write write;
        float x, z;  // where the ray goes down
        std::optional<float> before, after;
    };
    auto box = [](Tree& t) -> eng::BoxCollider& { return *t.own->getComponent<eng::BoxCollider>(); };
    auto mesh = [](Tree& t) -> eng::MeshCollider& { return *t.own->getComponent<eng::MeshCollider>(); };
    auto addBox = [](Tree& t) { t.own->addComponent<eng::BoxCollider>().size = Vec3(2, 2, 2); };
    // A valley: two slopes meeting at y = 0 under x = 0, rising to y = 2 at x = ±2.
    auto addValley = [](Tree& t) {
        auto& m = t.own->addComponent<eng::MeshCollider>();
        m.vertices = {Vec3(-2, 2, -2), Vec3(0, 0, -2), Vec3(0, 0, 2), Vec3(-2, 2, 2), Vec3(2, 2, -2), Vec3(2, 2, 2)};
        m.indices = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
    };
    const Case cases[] = {
        {"box size", addBox, [&](Tree& t, bool c) { box(t).size = Vec3(2, c ? 6.0f : 2.0f, 2); }, 0, 0, 1.0f, 3.0f},
        {"box centre", addBox, [&](Tree& t, bool c) { box(t).center = Vec3(0, c ? 2.0f : 0.0f, 0); }, 0, 0, 1.0f, 3.0f},
        {"trigger flag", addBox, [&](Tree& t, bool c) { box(t).isTrigger = c; }, 0, 0, 1.0f, std::nullopt},
        {"sphere radius", [](Tree& t) { t.own->addComponent<eng::SphereCollider>().radius = 1.0f; },
            [](Tree& t, bool c) { t.own->getComponent<eng::SphereCollider>()->radius = c ? 2.0f : 1.0f; }, 0, 0, 1.0f,
            2.0f},
        {"capsule height", [](Tree& t) { t.own->addComponent<eng::CapsuleCollider>(); },
            [](Tree& t, bool c) { t.own->getComponent<eng::CapsuleCollider>()->height = c ? 6.0f : 2.0f; }, 0, 0, 1.0f,
            3.0f},
        {"capsule radius", [](Tree& t) { t.own->addComponent<eng::CapsuleCollider>().height = 4.0f; },
            [](Tree& t, bool c) { t.own->getComponent<eng::CapsuleCollider>()->radius = c ? 1.5f : 0.5f; }, 0.9f, 0,
            std::nullopt, 1.7f},
        {"mesh name",
            [](Tree& t) {
                t.own->setLocalScale(Vec3(2.0f));
                t.own->addComponent<eng::MeshCollider>().mesh = "box";
            },
            [&](Tree& t, bool c) { mesh(t).mesh = c ? "ramp" : "box"; }, 0.3f, 0.1f, 1.0f, 0.1f},
        {"mesh vertex moved in place", addValley,
            [&](Tree& t, bool c) { mesh(t).vertices[1].y = c ? 1.0f : 0.0f; mesh(t).vertices[2].y = c ? 1.0f : 0.0f; },
            -0.01f, 0, 0.01f, 1.005f},
        {"mesh indices", addValley,
            [&](Tree& t, bool c) {
                mesh(t).indices = c ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
            },
            1.0f, 0.5f, 1.0f, std::nullopt},
        {"mesh made convex", addValley, [&](Tree& t, bool c) { mesh(t).convex = c; }, 0.01f, 0, 0.01f, 2.0f},
        {"parent scaled", addBox, [](Tree& t, bool c) { t.parent->setLocalScale(Vec3(1, c ? 3.0f : 1.0f, 1)); }, 0, 0,
            1.0f, 3.0f},
        {"grandparent scaled", addBox,
            [](Tree& t, bool c) { t.grandparent->setLocalScale(Vec3(1, c ? 2.0f : 1.0f, 1)); }, 0, 0, 1.0f, 2.0f},
        {"parent moved", addBox, [](Tree& t, bool c) { t.parent->setLocalPosition(Vec3(0, c ? 4.0f : 0.0f, 0)); }, 0,
            0, 1.0f, 5.0f},
        {"grandparent moved", addBox,
            [](Tree& t, bool c) { t.grandparent->setLocalPosition(Vec3(0, c ? 3.0f : 0.0f, 0)); }, 0, 0, 1.0f, 4.0f},
        {"grandparent and then parent moved while the chain was unread", addBox,
            [](Tree& t, bool c) {
                t.grandparent->setLocalPosition(Vec3(0, c ? 2.0f : 0.0f, 0));
                t.parent->setLocalPosition(Vec3(0, c ? 2.0f : 0.0f, 0));
            },
            0, 0, 1.0f, 5.0f},
        {"reparented off a raised parent",
            [&](Tree& t) {
                addBox(t);
                t.parent->setLocalPosition(Vec3(0, 4, 0));
            },
            [](Tree& t, bool c) { t.own->setParent(c ? t.grandparent : t.parent, false); }, 0, 0, 5.0f, 1.0f},
        {"moved at the root",
            [&](Tree& t) {
                t.own->setParent(nullptr, false);
                addBox(t);
            },
            [](Tree& t, bool c) { t.own->setLocalPosition(Vec3(0, c ? 2.0f : 0.0f, 0)); }, 0, 0, 1.0f, 3.0f},
        {"own scale written with the same bits", addBox,
            [](Tree& t, bool) { t.own->setLocalScale(t.own->localScale()); }, 0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshEngine();
        Tree t{&make("Grandparent", Vec3(0)), &make("Parent", Vec3(0)), &make("Collider", Vec3(0))};
        t.parent->setParent(t.grandparent, false);
        t.own->setParent(t.parent, false);
        c.build(t);
        steps(20);
        const auto near = [](std::optional<float> actual, std::optional<float> expected) {
            ASSERT_EQ(actual.has_value(), expected.has_value());
            if (expected) {
                EXPECT_NEAR(*actual, *expected, 0.02f);  // hulls keep a margin
            }
        };
        near(topAt(c.x, c.z), c.before);
        c.write(t, true);
        steps(1);
        near(topAt(c.x, c.z), c.after);
        steps(5);
        c.write(t, false);
        steps(1);
        near(topAt(c.x, c.z), c.before);
    }
}

// A kinematic rigid body made of its own box and a child's: scaling the child alone, or the
// whole body, reshapes it at the next step, and writing the old scale back restores it.
TEST_F(ColliderFields, AKinematicBodysPartsFollowTheirScales)
{
    struct Case {
        const char* name;
        bool whole;
        float after;  // top over the child's box
    };
    const Case cases[] = {{"child scaled", false, 3.5f}, {"body scaled", true, 7.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshEngine();
        eng::Object& top = make("Body", Vec3(0));
        top.addComponent<eng::BoxCollider>();
        top.addComponent<eng::Rigidbody>().setKinematic(true);
        eng::Object& child = make("Part", Vec3(0));
        child.setParent(&top, false);
        child.setLocalPosition(Vec3(3, 2, 0));
        child.addComponent<eng::BoxCollider>();
        steps(20);
        EXPECT_NEAR(topAt(3, 0).value_or(-1.0f), 2.5f, 1e-3f);
        eng::Object& scaled = c.whole ? top : child;
        scaled.setLocalScale(Vec3(1, 3, 1));
        steps(1);
        EXPECT_NEAR(topAt(3, 0).value_or(-1.0f), c.after, 1e-3f);
        scaled.setLocalScale(Vec3(1));
        steps(1);
        EXPECT_NEAR(topAt(3, 0).value_or(-1.0f), 2.5f, 1e-3f);
    }
}

// A body whose object hangs under another dynamic body's object, and whose collider joined first:
// the parent's pull moves it after its own pull, and the step's poses still end where it ends.
TEST_F(ColliderFields, ANestedBodysStepPoseEndsWhereItsObjectIs)
{
    freshEngine();
    eng::Object& parent = make("Parent", Vec3(0, 10, 0));
    eng::Object& child = make("Child", Vec3(0));
    child.setParent(&parent, false);
    child.setLocalPosition(Vec3(3, 0, 0));
    child.addComponent<eng::BoxCollider>();
    child.addComponent<eng::Rigidbody>().useGravity = false;
    parent.addComponent<eng::BoxCollider>();
    parent.addComponent<eng::Rigidbody>();
    const eng::Physics& physics = engine->system<eng::Physics>();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        steps(1);
        const eng::StepPose* pose = physics.stepPose(child);
        ASSERT_NE(pose, nullptr);
        EXPECT_TRUE(pose->toPosition == child.position());
        EXPECT_TRUE(pose->toRotation == child.rotation());
    }
    EXPECT_LT(child.position().y, 9.9f);
}

// Falling crates whose bodies joined in and out of their objects' key order: each one's step pose
// is found and ends where its object is, after a crate is taken away and another takes its slot.
TEST_F(ColliderFields, EveryFallingBodysStepPoseIsFoundWhateverOrderTheyJoinedIn)
{
    freshEngine();
    const eng::Physics& physics = engine->system<eng::Physics>();
    auto crate = [&](const char* name, float x) -> eng::Object& {
        eng::Object& o = make(name, Vec3(x, 10, 0));
        o.addComponent<eng::BoxCollider>();
        o.addComponent<eng::Rigidbody>();
        return o;
    };
    std::vector<eng::Object*> falling{&crate("A", 0), &crate("B", 3), &crate("C", 6)};
    auto check = [&](const char* when) {
        for (int i = 0; i < 3; ++i) {
            steps(1);
            for (const eng::Object* o : falling) {
                const eng::StepPose* pose = physics.stepPose(*o);
                ASSERT_NE(pose, nullptr) << when << ": " << o->name();
                EXPECT_TRUE(pose->toPosition == o->position()) << when << ": " << o->name();
            }
        }
    };
    check("in order");
    engine->destroy(*falling.front());
    falling.erase(falling.begin());
    steps(1); // the slot is free after the frame
    falling.push_back(&crate("D", 9));
    check("a later body in an earlier slot");
    EXPECT_EQ(physics.stepPoses().size(), falling.size());
}

// Asking a rigid body again and again for the motion it has changes nothing; asking for the other
// one switches it at once.
TEST_F(ColliderFields, SetKinematicToTheHeldValueKeepsTheBodyAsItIs)
{
    freshEngine();
    eng::Object& crate = make("Crate", Vec3(0, 5, 0));
    crate.addComponent<eng::BoxCollider>();
    auto& rb = crate.addComponent<eng::Rigidbody>();
    rb.setKinematic(true);
    for (int i = 0; i < 20; ++i) {
        rb.setKinematic(true);
        steps(1);
    }
    EXPECT_FLOAT_EQ(crate.position().y, 5.0f);
    EXPECT_EQ(world().motionType(rb.body()), eng::MotionType::Kinematic);
    rb.setKinematic(false);
    EXPECT_EQ(world().motionType(rb.body()), eng::MotionType::Dynamic);
    for (int i = 0; i < 40; ++i) {
        rb.setKinematic(false);
        steps(1);
    }
    EXPECT_LT(crate.position().y, 4.0f);
}

} // namespace
