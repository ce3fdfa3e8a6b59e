/*
 * Checks the world position, rotation, scale and inverse direction an object reports against the
 * same values worked out through its parents, bit for bit. WorldTransforms builds a small tree in
 * a live engine; the tests write to it at different depths, and matchesChain compares worldOf with
 * chainWorldOf afterwards. The order of reads and writes matters, since a read can leave kept
 * values behind that a later write further up must make stale. Two version counters are tested on
 * the same tree, and one test without the engine covers the handle table that finds tracked things
 * again.
 */
#include "engine/EngineFixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;
using eng::Object;
using eng::Quat;
using eng::Vec3;

namespace {

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals itself if the bits agree. T
// has to be plain data without padding, as memcmp looks at raw bytes.
template <class T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// World values worked out from the local fields through every parent, with nothing kept.
Quat chainRotation(const Object& o)
{
    // Normalized at each level below the root. The comparison is on bits, so normalizing just once
    // at the end could give a different last bit; a root's rotation is returned as stored.
    return o.parent() ? eng::normalizeRotation(chainRotation(*o.parent()) * o.localRotation()) : o.localRotation();
}
// Takes one step only: the parent's transformPoint accounts for the ancestors above it, while
// rotation and scale recurse here.
Vec3 chainPosition(const Object& o) { return o.parent() ? o.parent()->transformPoint(o.localPosition()) : o.localPosition(); }
// Multiplied axis by axis, without regard to rotation: Grand's 1.5, 1.5, 1.5 and Parent's 1, 2,
// 0.5 make 1.5, 3, 0.75 for Parent.
Vec3 chainScale(const Object& o) { return o.parent() ? chainScale(*o.parent()) * o.localScale() : o.localScale(); }

struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 inverseDirection;
};

World worldOf(const Object& o)
{
    // The direction must be the same as in chainWorldOf. Its components differ in size and sign,
    // so a swapped or flipped axis shows.
    return {o.position(), o.rotation(), o.lossyScale(), o.inverseTransformDirection({0.3f, -0.7f, 1.1f})};
}

World chainWorldOf(const Object& o)
{
    // The direction is turned back by the inverse rotation alone; scale plays no part in it.
    return {chainPosition(o), chainRotation(o), chainScale(o), glm::inverse(chainRotation(o)) * Vec3(0.3f, -0.7f, 1.1f)};
}

::testing::AssertionResult matchesChain(const Object& o)
{
    // Read before the chain values, because chainPosition calls into the parent: the object has to
    // answer first, from whatever state the test left it in.
    const World kept = worldOf(o);
    const World fresh = chainWorldOf(o);
    if (!sameBits(kept.position, fresh.position)) {
        return ::testing::AssertionFailure() << o.name() << " position " << eng::toString(kept.position) << " vs "
                                             << eng::toString(fresh.position);
    }
    if (!sameBits(kept.rotation, fresh.rotation)) {
        return ::testing::AssertionFailure() << o.name() << " rotation";
    }
    if (!sameBits(kept.scale, fresh.scale)) {
        return ::testing::AssertionFailure() << o.name() << " scale " << eng::toString(kept.scale);
    }
    if (!sameBits(kept.inverseDirection, fresh.inverseDirection)) {
        return ::testing::AssertionFailure() << o.name() << " inverse direction";
    }
    return ::testing::AssertionSuccess();
}

class WorldTransforms : public EngineTest {
public:
    // Grand -> Parent -> Child -> Leaf, and Other beside them, all turned, moved and scaled.
    WorldTransforms()
        : grand(engine->createObject("Grand")), parent(engine->createObject("Parent")),
          child(engine->createObject("Child")), leaf(engine->createObject("Leaf")), other(engine->createObject("Other"))
    {
        // With false the local fields stay as they are and the world pose follows from the new
        // parent; the default keeps the pose instead.
        parent.setParent(&grand, false);
        child.setParent(&parent, false);
        leaf.setParent(&child, false);
        grand.setLocalPosition({3, -1, 2});
        grand.setLocalEulerAngles({10, 35, 5});
        grand.setLocalScale({1.5f, 1.5f, 1.5f});
        parent.setLocalPosition({0.5f, 2, -4});
        parent.setLocalEulerAngles({0, -70, 20});
        // An uneven scale on a turned object, so that the order of scaling and turning affects
        // where Child and Leaf end up.
        parent.setLocalScale({1, 2, 0.5f});
        child.setLocalPosition({1, 0.25f, 3});
        child.setLocalEulerAngles({45, 10, 0});
        leaf.setLocalPosition({0, 1, 0.5f});
        leaf.setLocalScale({0.25f, 0.25f, 0.25f});
        other.setLocalPosition({-8, 4, 1});
        other.setLocalEulerAngles({0, 120, 0});
        other.setLocalScale({3, 1, 1});
    }

    // The engine owns the objects. A reference must not be used once its object has been destroyed
    // and that frame has ended.
    Object& grand;
    Object& parent;
    Object& child;
    Object& leaf;
    Object& other;
};

// Runs each change four times with a growing k and compares leaf, child and parent with the chain
// after every step, so kept values from one step have to give way in the next.
TEST_F(WorldTransforms, KeptValuesFollowEveryChangeAboveAndAtTheObject)
{
    struct Change {
        std::string what;
        // Gets the step number, 1 to 4, so that successive steps write different values or switch
        // between two parents.
        std::function<void(WorldTransforms&, float)> apply;
    };
    const std::vector<Change> changes = {
        {"child local position", [](auto& t, float k) { t.child.setLocalPosition({k, 1, 2}); }},
        {"child local rotation", [](auto& t, float k) { t.child.setLocalRotation(eng::quatFromEuler({k, 5, 0})); }},
        {"child local scale", [](auto& t, float k) { t.child.setLocalScale({k, 1, 2}); }},
        {"child world position", [](auto& t, float k) { t.child.setPosition({k, -3, 7}); }},
        {"child world rotation", [](auto& t, float k) { t.child.setEulerAngles({0, k * 10, 3}); }},
        {"child turned about itself", [](auto& t, float k) { t.child.rotate({k, 2, 0}, eng::Space::Self); }},
        {"parent local position", [](auto& t, float k) { t.parent.setLocalPosition({1, k, 0}); }},
        {"parent local rotation", [](auto& t, float k) { t.parent.setLocalEulerAngles({k * 7, 0, 0}); }},
        {"parent local scale", [](auto& t, float k) { t.parent.setLocalScale({1, k, 1}); }},
        {"parent world position", [](auto& t, float k) { t.parent.setPosition({k, k, 1}); }},
        {"parent turned in the world", [](auto& t, float k) { t.parent.rotate({0, k * 3, 0}, eng::Space::World); }},
        {"parent turned about a line", [](auto& t, float k) { t.parent.rotateAround({1, 2, 3}, {0, 1, 1}, k * 9); }},
        {"parent looking at a point", [](auto& t, float k) { t.parent.lookAt({k, 0, -5}); }},
        {"grandparent local position", [](auto& t, float k) { t.grand.setLocalPosition({0, 0, k}); }},
        {"grandparent local rotation", [](auto& t, float k) { t.grand.setLocalRotation(eng::quatFromEuler({0, k, k})); }},
        {"grandparent local scale", [](auto& t, float k) { t.grand.setLocalScale({k, k, 2}); }},
        {"grandparent turned about itself", [](auto& t, float k) { t.grand.rotate({0, 0, k}, eng::Space::Self); }},
        {"child moved under another, pose kept", [](auto& t, float k) {
             // Odd steps go to Other and even ones back to Parent. The world pose is kept, so the
             // child's local fields have to change.
             t.child.setParent(static_cast<int>(k) % 2 ? &t.other : &t.parent);
         }},
        {"child moved under another, local fields kept", [](auto& t, float k) {
             t.child.setParent(static_cast<int>(k) % 2 ? &t.other : &t.grand, false);
         }},
        {"parent moved to the roots and back", [](auto& t, float k) {
             t.parent.setParent(static_cast<int>(k) % 2 ? nullptr : &t.grand, false);
         }},
        {"parent switched off, then moved", [](auto& t, float k) {
             // An object that is switched off must still pass its movement on: at k = 1 the parent
             // is inactive when it goes to (1, 0, 0).
             t.parent.setActive(static_cast<int>(k) % 2 == 0);
             t.parent.setLocalPosition({k, 0, 0});
         }},
    };
    Object* const watched[] = {&leaf, &child, &parent};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Undoes the links and the active flag a previous change may have left, such as the child
        // ending under Grand. Local fields are not reset and carry over from change to change.
        parent.setActive(true);
        parent.setParent(&grand, false);
        child.setParent(&parent, false);
        bool reached = false;
        // Read between changes from below and from above, so that kept values sit at every depth.
        for (int k = 1; k <= 4; ++k) {
            const World leafBefore = chainWorldOf(leaf);
            // Needed for reparenting with the pose kept: the leaf may then stay where it was, and
            // the child's local position is what shows that something happened.
            const Vec3 childBefore = child.localPosition();
            change.apply(*this, static_cast<float>(k));
            const World leafAfter = chainWorldOf(leaf);
            reached = reached || !sameBits(leafBefore.position, leafAfter.position) ||
                      !sameBits(leafBefore.rotation, leafAfter.rotation) || !sameBits(leafBefore.scale, leafAfter.scale) ||
                      !sameBits(childBefore, child.localPosition());
            for (size_t first = 0; first < std::size(watched); ++first) {
                // Shifts the first reader with each step: child, parent, leaf at k = 1, then
                // parent, leaf, child at k = 2, then leaf, child, parent at k = 3.
                const size_t reader = (first + static_cast<size_t>(k)) % std::size(watched);
                EXPECT_TRUE(matchesChain(*watched[reader])) << "after step " << k;
            }
            EXPECT_TRUE(matchesChain(leaf)) << "after step " << k;
        }
        // Without this, a change that does nothing would pass, since unchanged values still match
        // the chain.
        EXPECT_TRUE(reached) << "the change moved nothing";
    }
}

// Reads the leaf first after each write at the top, so a change has to get through levels nobody
// has asked in between.
TEST_F(WorldTransforms, ChangeAfterOnlyTheDeepestWasReadStillReachesIt)
{
    // The leaf keeps its values while its ancestors keep none; two changes in a row from the top.
    for (int k = 1; k <= 3; ++k) {
        grand.setLocalPosition({static_cast<float>(k), 0, 0});
        EXPECT_TRUE(matchesChain(leaf));
        // Turned and scaled with no read in between: the second write meets a tree that the first
        // has already made stale.
        grand.setLocalEulerAngles({0, static_cast<float>(k) * 20, 0});
        grand.setLocalScale({1, static_cast<float>(k), 1});
        EXPECT_TRUE(matchesChain(leaf));
        EXPECT_TRUE(matchesChain(child));
    }
}

TEST_F(WorldTransforms, DestroyedTreeReadsFromItsOwnRootUntilDeletedAndNewObjectsStartFresh)
{
    // Reading first gives both objects values that depend on Grand; they must be dropped when the
    // destroyed tree loses that parent.
    EXPECT_TRUE(matchesChain(leaf));
    EXPECT_TRUE(matchesChain(child));
    engine->scene().destroy(parent);
    // Until the end of the frame the destroyed tree is still readable, now without its parent.
    EXPECT_EQ(parent.parent(), nullptr);
    // As a root, the object's world position is its local position, with no arithmetic that could
    // alter a bit.
    EXPECT_TRUE(sameBits(parent.position(), parent.localPosition()));
    EXPECT_TRUE(matchesChain(child));
    EXPECT_TRUE(matchesChain(leaf));
    const eng::Handle<Object> gone(&leaf);
    // Ends the frame and so deletes the tree. The parent, child and leaf references are dead from
    // here on, and just the handle may still be asked.
    frames(1);
    EXPECT_EQ(gone.get(), nullptr);

    // Made again in the freed memory: a new object under the same grandparent.
    Object& again = engine->createObject("Again");
    again.setParent(&grand, false);
    again.setLocalPosition({2, 2, 2});
    EXPECT_TRUE(matchesChain(again));
    Object& under = engine->createObject("Under");
    under.setParent(&again, false);
    EXPECT_TRUE(matchesChain(under));
    // Both new objects have been read by now, so this turn has to reach values they already keep,
    // the deeper one first.
    grand.setLocalEulerAngles({0, 0, 33});
    EXPECT_TRUE(matchesChain(under));
    EXPECT_TRUE(matchesChain(again));
}

// Setting a world pose is turned into local fields under a turned and scaled parent. Writing the
// same pose again must neither nudge those fields by rounding nor count as a change.
TEST_F(WorldTransforms, WritesOfTheHeldBitsKeepTheVersionAndOthersChangeIt)
{
    const Vec3 place{4, -2, 9};
    const Quat turn = eng::quatFromEuler({20, 40, 60});
    child.setPosition(place);
    child.setRotation(turn);
    EXPECT_TRUE(matchesChain(leaf));
    const uint32_t start = child.fieldsVersion();
    child.setPosition(place);
    child.setRotation(turn);
    EXPECT_EQ(child.fieldsVersion(), start);
    EXPECT_TRUE(matchesChain(leaf));
    // Moves y from -2 to -1. The test asks just for a different version, not for a particular
    // step.
    child.setPosition(place + Vec3(0, 1, 0));
    EXPECT_NE(child.fieldsVersion(), start);
    EXPECT_TRUE(matchesChain(leaf));
}

TEST(HandleTable, LiveHandlesReachTheirTargetAndNoOthers)
{
    struct Thing : eng::Tracked {};
    EXPECT_EQ(eng::Handle<Thing>().get(), nullptr);
    EXPECT_EQ(eng::Handle<Thing>(nullptr).get(), nullptr);
    // An id is an index followed by a generation. These are asked before this test makes any
    // thing, and an index far beyond the table must give null instead of reading past its end.
    EXPECT_EQ(eng::HandleTable::get({0, 0}), nullptr);
    EXPECT_EQ(eng::HandleTable::get({0, 1}), nullptr);
    EXPECT_EQ(eng::HandleTable::get({0xffffffffu, 1}), nullptr);

    // Enough things to make the table grow, so that look-ups follow its storage.
    std::vector<std::unique_ptr<Thing>> things;
    // Each thing is allocated on its own, so its address stays put while the vectors and the table
    // grow.
    std::vector<eng::Handle<Thing>> handles;
    for (int i = 0; i < 5000; ++i) {
        things.push_back(std::make_unique<Thing>());
        handles.emplace_back(things.back().get());
    }
    // Runs after all 5000 exist, so the earliest handles are looked up in storage that has grown
    // since they were made.
    for (size_t i = 0; i < things.size(); ++i) {
        ASSERT_EQ(handles[i].get(), things[i].get());
    }
    const eng::HandleTable::Id firstId = things[0]->handleId();
    // Cuts the handles while the thing is still alive; the id was copied before, to compare it
    // with the next user of the slot.
    things[0]->invalidateHandles();
    EXPECT_EQ(handles[0].get(), nullptr);
    EXPECT_FALSE(handles[0]);
    things[0].reset();
    auto reused = std::make_unique<Thing>();
    // The slot is used again under a new generation. That difference keeps the old handle null
    // although its index now belongs to a live thing.
    EXPECT_EQ(reused->handleId().index, firstId.index);
    EXPECT_NE(reused->handleId().generation, firstId.generation);
    EXPECT_EQ(handles[0].get(), nullptr);
    EXPECT_EQ(eng::Handle<Thing>(reused.get()).get(), reused.get());
    // Generation 0 matches nothing, even at an index that is in use.
    EXPECT_EQ(eng::HandleTable::get({firstId.index, 0}), nullptr);
}

} // namespace

// A changed version tells a reader that the leaf's world values may differ. It must move for
// writes to the leaf or its ancestors, and stay for an unrelated tree or a write of the same bits.
TEST_F(WorldTransforms, WorldVersionChangesWithEveryWriteAboveOnceRead)
{
    struct Case {
        const char* name;
        std::function<void(WorldTransforms&)> write;
        bool changes;
    };
    // In order: the trees change from case to case.
    const Case cases[] = {
        {"sibling tree moved", [](WorldTransforms& t) { t.other.setLocalPosition({5, 5, 5}); }, false},
        {"grandparent's position written with the same bits",
            [](WorldTransforms& t) { t.grand.setPosition(t.grand.position()); }, false},
        {"grandparent moved", [](WorldTransforms& t) { t.grand.setLocalPosition({0, 9, 0}); }, true},
        {"parent scaled", [](WorldTransforms& t) { t.parent.setLocalScale({2, 2, 2}); }, true},
        {"own turned", [](WorldTransforms& t) { t.leaf.setLocalEulerAngles({0, 5, 0}); }, true},
        {"grandparent and then parent moved while unread",
            [](WorldTransforms& t) {
                // Two writes at different depths with no read between them must still show up as a
                // change at the next read.
                t.grand.setLocalPosition({0, 9, 0});
                t.parent.setLocalPosition({0, 3, 0});
            },
            true},
        {"parent reparented", [](WorldTransforms& t) { t.parent.setParent(&t.other, true); }, true},
        {"own reparented", [](WorldTransforms& t) { t.leaf.setParent(&t.other, false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly read chain; the first read makes the object current.
        const uint32_t before = leaf.worldVersion();
        // Reading alone must not change the version, or the comparison after the write would prove
        // nothing.
        EXPECT_EQ(leaf.worldVersion(), before);
        c.write(*this);
        EXPECT_EQ(leaf.worldVersion() != before, c.changes);
        EXPECT_TRUE(matchesChain(leaf));
    }
    // A lone root's world values are its local ones, never kept: reading the version still makes it count.
    Object& lone = engine->createObject("Lone");
    const uint32_t before = lone.worldVersion();
    lone.setLocalPosition({1, 2, 3});
    EXPECT_NE(lone.worldVersion(), before);
}
