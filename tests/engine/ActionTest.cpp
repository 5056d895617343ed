// Actions on simulated time: exact hand-over between steps, tags, copies, stacking moves,
// and nodes that remove themselves from inside their own actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Tells when it is destroyed.
class Tracked : public Node {
public:
    static Tracked* create(bool* destroyed) {
        auto* t = make<Tracked>();
        t->destroyed_ = destroyed;
        return t;
    }
    ~Tracked() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Runtime::instance().runWithScene(scene);
    }

    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    static void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) Runtime::instance().stepFrame(dt);
    }
    static std::uint64_t frame() { return Runtime::instance().frameCount(); }

    Scene* scene = nullptr;
};

// A node that descends by one unit each frame on its own, like a walking character.
class Descender : public Node {
public:
    static Descender* create() {
        auto* d = make<Descender>();
        d->init();
        return d;
    }
    void update(float) override { setPositionY(getPositionY() - 1.0f); }
};

TEST_F(ActionTest, DelayThenMoveEndsAtThreeTenthsOfASecond) {
    Node* n = addNode();
    std::uint64_t doneFrame = 0;
    n->runAction(Sequence::create({DelayTime::create(0.05f), MoveTo::create(0.25f, Vec2(300, 600)),
                                   CallFunc::create([&] { doneFrame = frame(); })}));
    frames(3);  // 0.05 s: the delay is over, the move has not begun
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    frames(14);  // 0.2833 s
    EXPECT_LT(n->getPositionX(), 300.0f);
    EXPECT_EQ(doneFrame, 0u);
    frames(1);  // 0.3 s
    EXPECT_NEAR(n->getPositionX(), 300.0f, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 600.0f, 1e-3);
    EXPECT_EQ(doneFrame, 18u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatedDelayFiresOnTheFramesItsTimeSays) {
    // However the frame time falls, the k-th firing is on the first frame that ends at or
    // after k x 0.7 s: steps hand their unused time on, so nothing drifts.
    const std::vector<std::vector<double>> patterns = {
        {kFrame}, {kFrame, 2 * kFrame}, {0.013, 0.021, 0.0167}};
    for (const auto& pattern : patterns) {
        SetUp();
        Node* n = addNode();
        std::vector<double> fired;
        n->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(0.7f),
                              CallFunc::create([&] { fired.push_back(Runtime::instance().totalTime()); })})));
        std::vector<double> frameEnds;
        for (std::size_t i = 0; Runtime::instance().totalTime() < 9.0; ++i) {
            Runtime::instance().stepFrame(pattern[i % pattern.size()]);
            frameEnds.push_back(Runtime::instance().totalTime());
        }
        ASSERT_EQ(fired.size(), 12u);
        for (std::size_t k = 1; k <= fired.size(); ++k) {
            const double due = 0.7 * static_cast<double>(k);
            const double expected =
                *std::find_if(frameEnds.begin(), frameEnds.end(), [&](double t) { return t >= due - 1e-9; });
            EXPECT_DOUBLE_EQ(fired[k - 1], expected) << "firing " << k;
        }
    }
    // Started at 6 s, by a sequence or by a call-back at that moment, the firings at 1/60 s
    // a frame land on 6.7, 7.4 and 8.1 s: frames 402, 444 and 486.
    SetUp();
    std::vector<std::uint64_t> inSequence, fromCallBack;
    auto repeat = [](std::vector<std::uint64_t>& out) {
        return RepeatForever::create(Sequence::create(
            {DelayTime::create(0.7f), CallFunc::create([&out] { out.push_back(frame()); })}));
    };
    Node* a = addNode();
    a->runAction(Sequence::create({DelayTime::create(6.0f), repeat(inSequence)}));
    Node* b = addNode();
    b->runAction(Sequence::create(
        {DelayTime::create(6.0f), CallFunc::create([&] { b->runAction(repeat(fromCallBack)); })}));
    frames(490);
    EXPECT_EQ(inSequence, (std::vector<std::uint64_t>{402, 444, 486}));
    EXPECT_EQ(fromCallBack, inSequence);
}

TEST_F(ActionTest, MoveToAddsUpWithTheNodesOwnMoves) {
    Descender* d = Descender::create();
    scene->addChild(d);
    d->scheduleUpdate();
    d->runAction(MoveTo::create(0.5f, Vec2(100, 200)));
    frames(30);
    // The move covered its whole delta, the node's own descent came on top of it.
    EXPECT_NEAR(d->getPositionX(), 100.0f, 1e-3);
    EXPECT_NEAR(d->getPositionY(), 200.0f - 30.0f, 1e-3);
    frames(10);
    EXPECT_NEAR(d->getPositionY(), 200.0f - 40.0f, 1e-3);
}

TEST_F(ActionTest, StopByTagStopsEveryActionWithThatTag) {
    Node* n = addNode();
    for (int i = 0; i < 3; ++i) n->runAction(RepeatForever::create(RotateBy::create(1, 90)))->setTag(7);
    Action* other = n->runAction(RepeatForever::create(DelayTime::create(1)));
    other->setTag(8);
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(7), 3u);
    EXPECT_EQ(n->getActionByTag(8), other);
    EXPECT_EQ(n->getActionByTag(9), nullptr);

    n->stopActionByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(7), 2u);
    n->stopAllActionsByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(7), 0u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    const float before = n->getRotation();
    frames(10);
    EXPECT_EQ(n->getRotation(), before);
    EXPECT_EQ(n->getActionByTag(8), other);
}

TEST_F(ActionTest, RepeatForeverOfACopyKeepsGoing) {
    Node* n = addNode();
    int calls = 0;
    auto* once = Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })});
    once->setTag(3);
    Action* copy = once->clone();
    EXPECT_EQ(copy->getTag(), Action::kInvalidTag);
    EXPECT_DOUBLE_EQ(copy->getDuration(), 0.1);
    n->runAction(once);
    n->runAction(RepeatForever::create(copy));
    Node* other = addNode();
    other->runAction(once);  // one object runs on one node at a time: ignored
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    frames(600);  // 10 s
    EXPECT_EQ(calls, 1 + 100);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, CompositesHandTimeOnExactly) {
    Node* n = addNode();
    std::vector<std::uint64_t> ticks;
    n->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ticks.push_back(frame()); })}), 3));
    Action* spawn = n->runAction(Spawn::create({MoveBy::create(0.2f, Vec2(10, 0)), DelayTime::create(0.5f)}));
    Action* eased = n->runAction(EaseSineOut::create(ScaleTo::create(1.0f, 3.0f)));
    EXPECT_DOUBLE_EQ(spawn->getDuration(), 0.5);
    EXPECT_DOUBLE_EQ(eased->getDuration(), 1.0);
    frames(15);  // 0.25 s: the eased scale is at sin(pi/8) of the way
    EXPECT_NEAR(n->getScale(), 1.0f + 2.0f * std::sin(std::numbers::pi / 8), 1e-4);
    frames(14);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    frames(1);  // 0.5 s
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{6, 12, 18}));
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-4);
    frames(30);
    EXPECT_FLOAT_EQ(n->getScale(), 3.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, FadesReachTheirOpacity) {
    Node* n = addNode();
    n->runAction(Sequence::create({FadeOut::create(0.5f), FadeTo::create(0.5f, 128)}));
    frames(15);
    EXPECT_NEAR(n->getOpacity(), 128, 1);
    frames(15);
    EXPECT_EQ(n->getOpacity(), 0);
    frames(30);
    EXPECT_EQ(n->getOpacity(), 128);
    n->runAction(FadeIn::create(0.1f));
    frames(6);
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(ActionTest, AnimateShowsEachFrameInTurnAndKeepsTheLast) {
    Ptr<Texture> sheet = make<Texture>(64, 16, "", nullptr, nullptr);
    std::vector<SpriteFrame*> frameList;
    for (int i = 0; i < 4; ++i)
        frameList.push_back(SpriteFrame::create(sheet, Rect(16.0f * i, 0, 16, 16), false, {}, Size(16, 16)));
    Sprite* s = Sprite::createWithSpriteFrame(frameList[0]);
    scene->addChild(s);
    auto shown = [&] {
        for (int i = 0; i < 4; ++i)
            if (s->getSpriteFrame() == frameList[static_cast<std::size_t>(i)]) return i;
        return -1;
    };
    // Kept like a character keeps its frame lists: the first Animate would otherwise take
    // the animation with it when it ends.
    Ptr<Animation> walk = Animation::create(frameList, 0.1f);
    s->runAction(Animate::create(walk));
    std::vector<int> seen;
    for (int f = 1; f <= 30; ++f) {
        frames(1);
        seen.push_back(shown());
    }
    // 0.1 s a frame is six frames each; the last picture stays after 0.4 s.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                       2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);

    s->runAction(RepeatForever::create(Animate::create(walk)));
    frames(24 * 5 + 1);  // five whole rounds and one frame
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, NodeRemovesItselfFromItsOwnCallBack) {
    bool destroyed = false;
    Tracked* n = Tracked::create(&destroyed);
    scene->addChild(n);
    bool aliveAfterRemoval = false, after = false;
    n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                       n->removeFromParent();
                                       aliveAfterRemoval = !destroyed && n->getParent() == nullptr;
                                   }),
                                   CallFunc::create([&] { after = true; })}));
    bool flierDestroyed = false;
    Tracked* flier = Tracked::create(&flierDestroyed);
    scene->addChild(flier);
    flier->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(0, 10)), RemoveSelf::create()}));
    frames(5);
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(flierDestroyed);
    frames(1);
    EXPECT_TRUE(aliveAfterRemoval);  // removal inside the call-back keeps the node until the frame ends
    EXPECT_FALSE(after);             // its clean-up stopped the rest of the sequence
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(flierDestroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, ActionsOfANodeRemovedWithCleanUpAreStoppedAndReleased) {
    Node* n = addNode();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    int calls = 0;
    Ptr<Node> keep(n);
    n->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([token, &calls] { ++calls; })})));
    token.reset();
    frames(6);
    EXPECT_EQ(calls, 1);
    n->removeFromParent();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    frames(1);
    EXPECT_TRUE(watch.expired());  // the action and its call-back are gone
    scene->addChild(n);
    frames(12);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsPausedOrOutsideTheScene) {
    Node* n = addNode();
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(30);
    n->pause();
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3);
    n->resume();
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-3);

    Ptr<Node> loose(Node::create());
    loose->runAction(MoveBy::create(0.5f, Vec2(0, 10)));
    frames(60);
    EXPECT_EQ(loose->getPositionY(), 0.0f);  // not in the running scene: nothing moves
    scene->addChild(loose);
    frames(30);
    EXPECT_NEAR(loose->getPositionY(), 10.0f, 1e-3);
}

TEST_F(ActionTest, AnActionStartedFromAStepFirstMovesInTheNextFrame) {
    Node* a = addNode();
    Node* b = addNode();
    // a's call-back starts an action on b (later in the list) and on a itself: neither
    // steps in the frame it was started, so the order of nodes makes no difference.
    a->runAction(CallFunc::create([&] {
        b->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
        a->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    }));
    frames(1);
    EXPECT_EQ(a->getPositionX(), 0.0f);
    EXPECT_EQ(b->getPositionX(), 0.0f);
    frames(1);
    EXPECT_NEAR(a->getPositionX(), 1.0f, 1e-4);
    EXPECT_NEAR(b->getPositionX(), 1.0f, 1e-4);
}

}  // namespace
