// Reference counts with deferred destruction, and the handles that hold them.

#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

// Adds one to the test's counter when it is destroyed, so a test can tell a queued object from a
// deleted one. The counter must outlive the object.
class Counted : public Ref {
public:
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }

private:
    int* destroyed_;
};

class RefTest : public EngineTest {
protected:
    // Draining here clears whatever the base set-up left in the pool, so live object counts taken
    // in a test do not shift at its first drain.
    void SetUp() override {
        EngineTest::SetUp();
        Ref::drainReleasePool();
    }
    int destroyed = 0;
};

TEST_F(RefTest, AFactoryObjectLivesUntilTheDrainUnlessKept) {
    const std::size_t live = Ref::liveObjects();
    Counted* loose = make<Counted>(&destroyed);
    Counted* kept = make<Counted>(&destroyed);
    kept->retain();
    // The one reference is the factory's own, which the next drain gives up. That destroys loose,
    // while kept falls from 2 to 1.
    EXPECT_EQ(loose->refCount(), 1u);
    EXPECT_EQ(Ref::liveObjects(), live + 2);
    Ref::drainReleasePool();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->refCount(), 1u);
    EXPECT_EQ(Ref::liveObjects(), live + 1);
    kept->release();
    EXPECT_EQ(destroyed, 1);  // queued, not deleted inside release()
    Ref::drainReleasePool();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(Ref::liveObjects(), live);
}

TEST_F(RefTest, RetainedAgainBeforeTheDrainSurvives) {
    Counted* c = make<Counted>(&destroyed);
    c->retain();
    Ref::drainReleasePool();
    c->release();  // reaches zero: queued
    c->retain();   // and rescued before the drain
    Ref::drainReleasePool();
    // What counts at the drain is the reference count at that moment, not that the object was once
    // queued.
    EXPECT_EQ(destroyed, 0);
    // Down to zero twice in one frame (removed, added back, removed): deleted once.
    c->release();
    c->retain();
    c->release();
    Ref::drainReleasePool();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, DestroyingAnObjectMayReleaseOthersInTheSameDrain) {
    // A parent holding a child: both go in one drain.
    Node* parent = Node::create();
    bool childGone = false;
    // Reports its own destruction through a flag. The parent holds the last reference to it, so it
    // reaches zero only while the drain is already running.
    struct Child : Node {
        bool* gone = nullptr;
        ~Child() override { *gone = true; }
    };
    Child* child = make<Child>();
    child->gone = &childGone;
    parent->addChild(child);
    Ref::drainReleasePool();
    EXPECT_TRUE(childGone);
}

TEST_F(RefTest, PtrAndRefVectorKeepOneReferenceEach) {
    Counted* c = make<Counted>(&destroyed);
    {
        Ptr<Counted> a(c);
        Ptr<Counted> b = a;
        Ptr<Counted> moved = std::move(b);
        EXPECT_FALSE(b);
        // The factory's reference, a and moved make three; moving from b hands over its reference
        // without adding one.
        EXPECT_EQ(c->refCount(), 3u);
        RefVector<Counted> list;
        list.pushBack(c);
        list.pushBack(c);
        list.pushBack(nullptr);
        EXPECT_EQ(list.size(), 2u);
        RefVector<Counted> copy = list;
        // The list holds the object twice and ignores the null, and the copy takes two more
        // references: 3 + 2 + 2 = 7.
        EXPECT_EQ(c->refCount(), 7u);
        // Removes a single occurrence, not every match, so one entry stays in the copy.
        copy.eraseObject(c);
        EXPECT_EQ(copy.size(), 1u);
        copy.eraseIf([](Counted*) { return true; });
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(list.contains(c));
        list.erase(0);
        // Emptying the copy took 7 down to 5 and this erase makes it 4: the factory, a, moved and
        // one list entry.
        EXPECT_EQ(c->refCount(), 4u);
        Ref::drainReleasePool();
        EXPECT_EQ(destroyed, 0);
    }
    // Still readable at zero, because deletion waits for the drain.
    EXPECT_EQ(c->refCount(), 0u);
    Ref::drainReleasePool();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, ASweepKeepsTheOthersInOrderAndDropsOnlyTheSwept) {
    RefVector<Counted> list;
    std::vector<Counted*> made;
    for (int i = 0; i < 6; ++i) {
        made.push_back(make<Counted>(&destroyed));
        list.pushBack(made.back());
    }
    // Gives up the factory references first, so the list is the sole owner and sweeping an object
    // takes it to zero.
    Ref::drainReleasePool();
    int index = 0;
    // The predicate counts its own calls, so this relies on one call per element, in order;
    // positions 1, 3 and 5 are dropped.
    list.eraseIf([&index](Counted*) { return index++ % 2 == 1; });
    EXPECT_EQ(std::vector<Counted*>(list.begin(), list.end()),
              (std::vector<Counted*>{made[0], made[2], made[4]}));
    EXPECT_EQ(destroyed, 0);  // the swept ones go at the drain, not inside the sweep
    Ref::drainReleasePool();
    EXPECT_EQ(destroyed, 3);
    list.clear();
    Ref::drainReleasePool();
    EXPECT_EQ(destroyed, 6);
}

}  // namespace
