// The scene graph: tree order, transforms and conversions, enter/leave hooks, opacity,
// per-node updates and timers, pausing a subtree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

// Runs a scene graph without a display and checks it through its public calls. The fixture starts
// a scene before each test, and tests that need time move it on in fixed steps of one sixtieth of
// a second, so frame counts stand for exact times. Hooks and updates are observed through a node
// that writes lines to a journal kept by the fixture; comparing the whole journal checks order as
// well as occurrence. Tests clear it first when earlier setup has already written to it.
constexpr double kFrame = 1.0 / 60.0;

// The label is streamed into both checks, so a failure inside a table of cases names the case. The
// tolerance of 0.001 absorbs float rounding from sines, cosines and matrix products.
void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

void expectNear(const Rect& got, const Rect& want, const std::string& what) {
    expectNear(got.origin, want.origin, what + " origin");
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3) << what;
}

// Writes what happens to it into a shared journal.
class Probe : public Node {
public:
    // The journal is borrowed, not owned, and the hooks push through it with no null check. It
    // must therefore be set before the probe joins a running scene, which is why creation finishes
    // the job before handing the node out.
    static Probe* create(std::string name, std::vector<std::string>* journal) {
        auto* p = make<Probe>();
        p->init();
        p->setName(std::move(name));
        p->journal_ = journal;
        return p;
    }
    // The base call comes first and enters the children, so a child's line lands in the journal
    // before its parent's.
    void onEnter() override {
        Node::onEnter();
        journal_->push_back("enter " + getName());
    }
    void onExit() override {
        Node::onExit();
        journal_->push_back("exit " + getName());
    }
    // The line is written before the callback runs, so whatever the callback causes, such as exit
    // lines from a removal, appears after the update that caused it.
    void update(float) override {
        journal_->push_back("update " + getName());
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::vector<std::string>* journal_ = nullptr;
};

class NodeTest : public EngineTest {
protected:
    // The base fixture prepares the runtime before a scene is made. No frame is stepped here, so a
    // test's first call to frames is the first one counted, and the enter test relies on the scene
    // already running at this point.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Runtime::instance().runWithScene(scene);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().stepFrame(kFrame);
    }
    Scene* scene = nullptr;
    std::vector<std::string> journal;
};

TEST_F(NodeTest, ChildrenByZOrderThenInsertionAndLookupByName) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 2, "a");
    parent->addChild(b, 1, "b");
    parent->addChild(c, 2, "c");
    parent->addChild(d, -1, "d");
    // Sorted by z: d at -1, b at 1, then a and c, which share 2 and keep the order in which they
    // were added.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, a, c}));
    EXPECT_EQ(parent->getChildByName("c"), c);
    EXPECT_EQ(parent->getChildByName("nothing"), nullptr);
    b->setLocalZOrder(2);  // moves after the others of z 2
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, a, c, b}));
    parent->removeChildByName("a");
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, c, b}));
    // The detached node is still read here, so removal has to clear its parent link without
    // destroying it on the spot.
    EXPECT_EQ(a->getParent(), nullptr);
    // A node with a parent is not added elsewhere.
    scene->addChild(c);
    // The refused add must leave the old link whole: c keeps its parent and still reaches the
    // scene through it.
    EXPECT_EQ(c->getParent(), parent);
    EXPECT_EQ(c->getScene(), scene);
}

// The box is remembered between changes: each change of position, anchor, scale, rotation or
// size shows in the next one.
TEST_F(NodeTest, ABoundingBoxFollowsEveryChange) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    expectNear(n->getBoundingBox(), Rect(0, 0, 100, 50), "at first");
    n->setPosition(10, 20);
    expectNear(n->getBoundingBox(), Rect(10, 20, 100, 50), "moved");
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The anchor is the point placed at the position. Half of 100 x 50 is (50, 25), so the corner
    // moves to 10 - 50 = -40 and 20 - 25 = -5.
    expectNear(n->getBoundingBox(), Rect(-40, -5, 100, 50), "anchored at the centre");
    n->setScale(2, 0.5f);
    // Scaling works about the anchor: the size becomes 200 x 25, and the corner 10 - 100 = -90 and
    // 20 - 12.5 = 7.5.
    expectNear(n->getBoundingBox(), Rect(-90, 7.5f, 200, 25), "scaled");
    n->setRotation(90);
    // A quarter turn swaps the scaled sides to 25 x 200, still centred on (10, 20), giving 10 -
    // 12.5 and 20 - 100.
    expectNear(n->getBoundingBox(), Rect(-2.5f, -80, 25, 200), "turned");
    n->setContentSize(Size(10, 10));
    // Scale and rotation stay in force: 10 x 10 becomes 20 x 5, then 5 x 20 once turned, again
    // centred on (10, 20).
    expectNear(n->getBoundingBox(), Rect(7.5f, 10, 5, 20), "resized");
}

TEST_F(NodeTest, BoundingBoxesAndConversionsOfScaledRotatedNestedNodes) {
    struct Case {
        const char* what;
        Vec2 position, anchor;
        float scaleX, scaleY, rotation;
        Rect box;
    };
    // The y axis points up and positive rotation is clockwise, so a quarter turn sends (100, 0) to
    // (0, -100) and (0, 50) to (50, 0). For the eighth turn, half the box is (50 + 25) * cos 45 =
    // 53.033 on both axes.
    const Case cases[] = {
        {"plain", {10, 20}, {0, 0}, 1, 1, 0, {10, 20, 100, 50}},
        {"centred", {10, 20}, {0.5f, 0.5f}, 1, 1, 0, {-40, -5, 100, 50}},
        {"scaled per axis", {0, 0}, {0.5f, 0.5f}, 2, 0.5f, 0, {-100, -12.5f, 200, 25}},
        {"flipped by a negative scale", {0, 0}, {0, 0}, -1, 1, 0, {-100, 0, 100, 50}},
        {"quarter turn clockwise", {0, 0}, {0, 0}, 1, 1, 90, {0, -100, 50, 100}},
        {"eighth turn about the centre",
         {0, 0},
         {0.5f, 0.5f},
         1,
         1,
         45,
         {-53.033f, -53.033f, 106.066f, 106.066f}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        expectNear(n->getBoundingBox(), c.box, c.what);
    }

    // Nested: a parent turned a quarter clockwise and scaled 2, a child inside it.
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 100));
    parent->setPosition(200, 300);
    parent->setScale(2);
    parent->setRotation(90);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    parent->addChild(child);
    // The child's centre is 10 units along the parent's x axis, which points down on screen.
    expectNear(child->convertToWorldSpace(Vec2(5, 10)), Vec2(200, 280), "child centre in the world");
    // Forward, the child's (5, 10) is its anchor and so lies at (10, 0) in the parent. Scale makes
    // that (20, 0), the turn (0, -20), and the parent's position (200, 280). This line undoes the
    // same steps in reverse.
    expectNear(child->convertToNodeSpace(Vec2(200, 280)), Vec2(5, 10), "and back");
    expectNear(parent->convertToNodeSpace(Vec2(200, 300)), Vec2(0, 0), "parent origin");
    expectNear(child->getBoundingBox(), Rect(5, -10, 10, 20), "the child's box stays in its parent's space");
    Touch touch;
    touch.location = Vec2(240, 300);
    // The touch is (40, 0) from the parent's position. Undoing the clockwise turn gives (0, 40),
    // and undoing the scale of 2 gives (0, 20).
    expectNear(parent->convertTouchToNodeSpace(&touch), Vec2(0, 20), "a touch in the parent's space");
    // A node scaled to nothing maps the world to its origin instead of failing.
    parent->setScale(0);
    // A zero scale has no inverse, and the parent's scale reaches the child through the chain of
    // transforms, so the child's conversion is affected too.
    expectNear(child->convertToNodeSpace(Vec2(1, 1)), Vec2(0, 0), "degenerate");
}

TEST_F(NodeTest, EnterAndExitRunRecursivelyWhenASubtreeJoinsOrLeavesTheRunningScene) {
    Probe* root = Probe::create("root", &journal);
    Probe* leaf = Probe::create("leaf", &journal);
    root->addChild(leaf);
    EXPECT_TRUE(journal.empty());  // not in the running scene yet
    scene->addChild(root);
    // Overrides call the base first, which enters the children: the leaf's own hook ends first.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter leaf", "enter root"}));
    EXPECT_TRUE(leaf->isRunning());
    journal.clear();
    root->removeFromParent();
    // Exit follows the same pattern as enter: the base call handles the children first, so the
    // leaf reports before the root.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit leaf", "exit root"}));
    EXPECT_FALSE(leaf->isRunning());
    journal.clear();
    // A scene that is not running gives no hooks.
    Scene* other = Scene::create();
    other->addChild(Probe::create("elsewhere", &journal));
    EXPECT_TRUE(journal.empty());
}

TEST_F(NodeTest, OpacityCascadesOnlyWhereSwitchedOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    // Without cascading on the parent, the child shows its own value untouched.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. Switching the flag on
    // is enough; no opacity has to be set again.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    // The grandchild's own 255 is scaled by the child's displayed 64, not by its set 128, so the
    // parent's share carries down.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, UpdatesRunInTheOrderSwitchedOnAndSkipANodeRemovedDuringTheWalk) {
    Probe* a = Probe::create("a", &journal);
    Probe* b = Probe::create("b", &journal);
    Probe* c = Probe::create("c", &journal);
    for (Probe* p : {a, b, c}) scene->addChild(p);
    c->scheduleUpdate();
    a->scheduleUpdate();
    b->scheduleUpdate();
    a->scheduleUpdate();  // already on: keeps its place
    // Adding the probes to the running scene wrote their enter lines, which are dropped here.
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"update c", "update a", "update b"}));

    // c removes a (next in the walk) and itself.
    c->onUpdate = [&] {
        a->removeFromParent();
        c->removeFromParent();
    };
    journal.clear();
    frames(1);
    // The removed a gets no update although it was due next, while b keeps its turn. Removing c
    // from inside its own callback must not destroy that callback while it is still running.
    EXPECT_EQ(journal, (std::vector<std::string>{"update c", "exit a", "exit c", "update b"}));
    journal.clear();
    b->unscheduleUpdate();
    EXPECT_FALSE(b->isUpdateScheduled());
    frames(1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(NodeTest, TimersFireOnTimeAndCanBeReplacedOrStopped) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::uint64_t> ticks, once;
    n->schedule([&](float) { ticks.push_back(Runtime::instance().frameCount()); }, 0.25f, "tick");
    n->scheduleOnce([&](float) { once.push_back(Runtime::instance().frameCount()); }, 0.5f, "once");
    frames(60);
    // At 60 frames a second, 0.25 s is 15 frames and 0.5 s is 30. The numbers are absolute frame
    // counts, so they also rely on the count being zero when the timers are set.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{15, 30, 45, 60}));
    EXPECT_EQ(once, (std::vector<std::uint64_t>{30}));
    // The same key replaces the timer; an interval of 0 fires every frame.
    int everyFrame = 0;
    n->schedule([&](float) { ++everyFrame; }, 0, "tick");
    frames(3);
    EXPECT_EQ(everyFrame, 3);
    EXPECT_EQ(ticks.size(), 4u);
    n->unschedule("tick");
    frames(3);
    EXPECT_EQ(everyFrame, 3);
    // A timer may stop itself from inside its call.
    int selfStopping = 0;
    n->schedule(
        [&](float) {
            ++selfStopping;
            // This drops the very callable that is executing, so the engine has to keep it alive
            // until the call returns. Left in place, the timer would be due about every six frames
            // of the 30 below.
            n->unscheduleAllCallbacks();
        },
        0.1f, "self");
    frames(30);
    EXPECT_EQ(selfStopping, 1);
}

TEST_F(NodeTest, PausingASubtreeStopsActionsUpdatesTimersAndListenersUntilResumed) {
    Node* parent = Node::create();
    Probe* child = Probe::create("child", &journal);
    child->setContentSize(Size(100, 100));
    scene->addChild(parent);
    parent->addChild(child);
    child->scheduleUpdate();
    // Sixty units in one second is one unit a frame, so lost or extra frames would show directly
    // in the position.
    child->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    int timer = 0, touches = 0;
    parent->schedule([&](float) { ++timer; }, 0, "t");
    auto* listener = TouchOneByOneListener::create();
    // The comma expression counts the touch and then returns true to claim it.
    listener->onTouchBegan = [&](Touch*) { return ++touches, true; };
    Runtime::instance().events().addListenerWithSceneGraphPriority(listener, child);

    auto setPaused = [](Node* root, bool paused) {
        std::vector<Node*> stack{root};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            paused ? n->pause() : n->resume();
            for (Node* c : n->getChildren()) stack.push_back(c);
        }
    };
    // Touches are only queued here; they reach the listener when a later frame is stepped.
    auto tap = [] {
        Runtime::instance().queueTouch(TouchPhase::Began, 0, Vec2(50, 50));
        Runtime::instance().queueTouch(TouchPhase::Ended, 0, Vec2(50, 50));
    };

    frames(30);
    tap();
    frames(1);
    EXPECT_EQ(touches, 1);
    const float x = child->getPositionX();
    const int timerBefore = timer;
    setPaused(parent, true);
    journal.clear();
    tap();
    frames(30);
    EXPECT_EQ(touches, 1);
    // Compared exactly, since a paused action must not move the node at all.
    EXPECT_EQ(child->getPositionX(), x);
    EXPECT_EQ(timer, timerBefore);
    EXPECT_TRUE(journal.empty());

    setPaused(parent, false);
    tap();
    frames(29);
    // Two, not three: the tap made during the pause is lost rather than delivered on resuming.
    EXPECT_EQ(touches, 2);
    // Before the pause 31 frames had run, so these 29 complete the 60 of the one-second move.
    EXPECT_NEAR(child->getPositionX(), 60.0f, 1e-3);
    EXPECT_EQ(timer, timerBefore + 29);
    EXPECT_EQ(journal.size(), 29u);
}

}  // namespace
