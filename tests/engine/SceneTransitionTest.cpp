// Scene changes: at once and through the 0.5 s fade through black, on simulated time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A scene that notes when it enters, leaves and is destroyed (in simulated seconds).
class TimedScene : public Scene {
public:
    struct Times {
        double entered = -1, exited = -1, destroyed = -1;
    };
    static TimedScene* create(Times* times) {
        auto* s = make<TimedScene>();
        s->init();
        s->times_ = times;
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        times_->entered = Runtime::instance().totalTime();
    }
    void onExit() override {
        Scene::onExit();
        times_->exited = Runtime::instance().totalTime();
    }
    ~TimedScene() override { times_->destroyed = Runtime::instance().totalTime(); }

private:
    Times* times_ = nullptr;
};

class SceneTransitionTest : public EngineTest {
protected:
    void TearDown() override {
        Runtime::instance().setRenderer(nullptr);
        EngineTest::TearDown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().stepFrame(kFrame);
    }
    static double now() { return Runtime::instance().totalTime(); }
    // Outlive the scenes, which the tear-down destroys.
    TimedScene::Times aT, bT, cT, dT;
};

TEST_F(SceneTransitionTest, FadeTimingIncomingBuiltBeforeOutgoingDestroyedAtHalfASecond) {
    Runtime& rt = Runtime::instance();
    TimedScene::Times& outT = aT;
    TimedScene::Times& inT = bT;
    rt.runWithScene(TimedScene::create(&outT));
    EXPECT_EQ(outT.entered, 0.0);
    frames(10);

    TimedScene* incoming = TimedScene::create(&inT);
    // The incoming scene is built before the fade starts: its content is there from the start.
    Sprite* hero = Sprite::create();
    hero->setName("hero");
    incoming->addChild(hero);
    Scene* outgoing = rt.runningScene();
    rt.replaceSceneWithFade(incoming);
    EXPECT_TRUE(rt.isTransitioning());
    const double start = now();
    std::vector<float> fade;
    while (outT.destroyed < 0 && now() < start + 2) {
        EXPECT_EQ(rt.runningScene(), outgoing);  // until the fade has ended
        frames(1);
        fade.push_back(rt.fadeAmount());
    }
    EXPECT_NEAR(outT.destroyed - start, 0.5, 1e-9);
    EXPECT_NEAR(outT.exited - start, 0.5, 1e-9);
    EXPECT_NEAR(inT.entered - start, 0.25, 1e-9);  // entered when first shown, at mid-fade
    EXPECT_EQ(rt.runningScene(), incoming);
    EXPECT_FALSE(rt.isTransitioning());
    EXPECT_EQ(incoming->getChildByName("hero"), hero);
    ASSERT_EQ(fade.size(), 30u);
    // Black rises over the first quarter second and falls over the second.
    EXPECT_NEAR(fade[2], 0.2f, 1e-4);
    EXPECT_NEAR(fade[14], 1.0f, 1e-4);
    EXPECT_NEAR(fade[20], 0.6f, 1e-4);
    EXPECT_EQ(fade[29], 0.0f);
}

TEST_F(SceneTransitionTest, NoTouchIsDeliveredDuringAFade) {
    Runtime& rt = Runtime::instance();
    Scene* first = Scene::create();
    rt.runWithScene(first);
    Scene* second = Scene::create();
    int touches = 0;
    for (Scene* s : {first, second}) {
        auto* l = TouchOneByOneListener::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [&](Touch*) { return ++touches, true; };
        rt.events().addListenerWithSceneGraphPriority(l, s);
    }
    auto* screen = TouchAllAtOnceListener::create();
    screen->onTouchesBegan = [&](const std::vector<Touch*>&) { ++touches; };
    rt.events().addListenerWithFixedPriority(screen, 1);

    rt.replaceSceneWithFade(second);
    for (int f = 0; f < 30; ++f) {
        rt.queueTouch(TouchPhase::Began, f, Vec2(10, 10));
        rt.events().dispatchTouch(TouchPhase::Began, 100 + f, Vec2(10, 10));
        frames(1);
    }
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(rt.runningScene(), second);
    // Touches queued during the fade were dropped, not delayed.
    frames(1);
    EXPECT_EQ(touches, 0);
    rt.queueTouch(TouchPhase::Began, 0, Vec2(10, 10));
    frames(1);
    EXPECT_EQ(touches, 1);  // the new scene's node claims it
}

TEST_F(SceneTransitionTest, ReplaceAtOnceHappensAtTheTransitionsStep) {
    Runtime& rt = Runtime::instance();
    rt.runWithScene(TimedScene::create(&aT));
    frames(1);
    TimedScene* b = TimedScene::create(&bT);
    rt.replaceScene(b);
    EXPECT_NE(rt.runningScene(), b);  // not before the frame's transitions step
    EXPECT_FALSE(rt.isTransitioning());
    frames(1);
    EXPECT_EQ(rt.runningScene(), b);
    EXPECT_EQ(aT.exited, now());
    EXPECT_EQ(aT.destroyed, now());
    EXPECT_EQ(bT.entered, now());
}

TEST_F(SceneTransitionTest, TheLatestRequestWinsAndARequestDuringAFadeWaitsForItsEnd) {
    Runtime& rt = Runtime::instance();
    rt.runWithScene(TimedScene::create(&aT));
    rt.replaceScene(TimedScene::create(&bT));
    rt.replaceSceneWithFade(TimedScene::create(&cT));
    frames(1);
    EXPECT_LT(bT.entered, 0);  // replaced before it ran: never entered
    EXPECT_GE(bT.destroyed, 0);
    frames(5);
    auto* d = TimedScene::create(&dT);
    rt.replaceScene(d);
    frames(24);                       // the fade to c ends now
    EXPECT_EQ(rt.runningScene(), d);  // and d follows at once, in the same step
    EXPECT_GE(cT.entered, 0);
    EXPECT_EQ(cT.exited, now());
    EXPECT_EQ(dT.entered, now());
}

TEST_F(SceneTransitionTest, AFadeIsDrawnAsTheSceneThenABlackQuad) {
    Runtime& rt = Runtime::instance();
    NullRenderer renderer;
    rt.setRenderer(&renderer);
    Ptr<Texture> texture = make<Texture>(8, 8, "", nullptr, nullptr);
    Scene* first = Scene::create();
    first->addChild(Sprite::createWithTexture(texture));
    rt.runWithScene(first);
    frames(1);
    EXPECT_EQ(renderer.quadsLastFrame(), 1u);
    EXPECT_EQ(renderer.drawCallsLastFrame(), 1u);
    Scene* second = Scene::create();
    for (int i = 0; i < 3; ++i) second->addChild(Sprite::createWithTexture(texture));
    rt.replaceSceneWithFade(second);
    frames(2);
    EXPECT_EQ(renderer.quadsLastFrame(), 2u);  // the outgoing picture and the black
    EXPECT_EQ(renderer.drawCallsLastFrame(), 2u);
    frames(14);
    EXPECT_EQ(renderer.quadsLastFrame(), 4u);  // the incoming picture from mid-fade on
    frames(14);
    EXPECT_EQ(renderer.quadsLastFrame(), 3u);
    rt.setDrawEnabled(false);
    frames(1);
    EXPECT_EQ(renderer.quadsLastFrame(), 3u);  // nothing drawn: the counts stay
    rt.drawNow();
    EXPECT_EQ(renderer.drawCallsLastFrame(), 1u);
}

}  // namespace
