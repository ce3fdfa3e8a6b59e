#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace testing_support;
using eng::Vec3;

namespace {

class MovedCollider : public PhysicsBridgeTest {};

// A static platform that has lain still for a while is moved by code; in the step that follows, a
// ray finds it at its new place and a box dropped there lands on it.
TEST_F(MovedCollider, StaticColliderIsFoundAtItsNewPlaceAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(eng::Object& platform)> change;
        float top;  // of the platform at x = 10
        bool offForAStep;  // switched off before the change and on again a step later
    };
    const Case cases[] = {
        {"moved", [](eng::Object& p) { p.setPosition(Vec3(10, 3, 0)); }, 3.5f, false},
        {"moved and stood on its side",
            [](eng::Object& p) {
                p.setPosition(Vec3(10, 3, 0));
                p.setLocalEulerAngles(Vec3(90, 0, 0));
            },
            5.0f, false},
        {"moved while switched off", [](eng::Object& p) { p.setPosition(Vec3(10, 3, 0)); }, 3.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshEngine();
        make("Floor", Vec3(0, -0.5f, 0)).addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
        eng::Object& platform = make("Platform", Vec3(0, 3, 0));
        platform.addComponent<eng::BoxCollider>().size = Vec3(4, 1, 4);
        steps(30);

        auto* collider = platform.getComponent<eng::Collider>();
        collider->setEnabled(!c.offForAStep);
        c.change(platform);
        if (c.offForAStep) {
            steps(1);
            collider->setEnabled(true);
        }
        eng::Object& crate = make("Crate", Vec3(10, c.top + 1.0f, 0));
        crate.addComponent<eng::BoxCollider>();
        crate.addComponent<eng::Rigidbody>();
        crate.addComponent<ContactProbe>().label = "crate";
        steps(1);
        const auto there = eng::Physics::raycast(Vec3(11, 10, 0.2f), Vec3(0, -1, 0));
        ASSERT_TRUE(there);
        EXPECT_EQ(&there->collider->object(), &platform);
        EXPECT_NEAR(there->distance, 10.0f - c.top, 1e-3f);
        const auto before = eng::Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
        ASSERT_TRUE(before);
        EXPECT_EQ(before->collider->object().name(), "Floor");

        steps(60);
        EXPECT_NEAR(crate.position().y, c.top + 0.5f, 0.02f);
        const std::vector<std::string> heard = take();
        EXPECT_NE(std::find(heard.begin(), heard.end(), "crate:hit:Platform"), heard.end());
    }
}

// A resting box's size is written again and again, back to earlier values too: each step's ray
// meets the top of the size written last.
TEST_F(MovedCollider, BoxTakesEachNewSizeAtTheNextStep)
{
    freshEngine();
    eng::Object& box = make("Box", Vec3(0, 0, 0));
    auto& collider = box.addComponent<eng::BoxCollider>();
    collider.size = Vec3(2, 2, 2);
    steps(5);
    const float heights[] = {6.0f, 2.0f, 6.0f, 6.0f, 1.0f, 2.0f};
    for (const float height : heights) {
        SCOPED_TRACE(height);
        collider.size = Vec3(2, height, 2);
        steps(1);
        const auto hit = eng::Physics::raycast(Vec3(0.3f, 10, 0.2f), Vec3(0, -1, 0));
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, 10.0f - height / 2.0f, 1e-3f);
    }
}

} // namespace
