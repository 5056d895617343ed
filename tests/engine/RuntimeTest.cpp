// The frame loop: the order of a frame's work, posts from other threads, stopping the loop,
// the view's mapping and the runtime's reset.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

// Drives the engine's shared Runtime one frame at a time and checks what a frame does, in which
// order, and when it is drawn at all. The order test writes words into a journal owned by the
// fixture, reached through this global pointer because scene, node and renderer hooks have no
// other way to it. The later tests attach renderers that record instead of drawing: quads, frame
// counts, or the textures announced for a coming scene. Those renderers are locals of the test
// bodies while the Runtime outlives them, so the fixture detaches them after a test.
std::vector<std::string>* gJournal = nullptr;

// Needs the pointer that SetUp installs and TearDown clears, so it may only run while a
// RuntimeTest is in progress.
void note(const std::string& what) {
    gJournal->push_back(what);
}

class Updater : public Node {
public:
    void update(float) override { note("update"); }
};

class EnteringScene : public Scene {
public:
    // The note is made when the scene is entered, not when it is asked for, so it marks the
    // frame's transition step.
    void onEnter() override {
        Scene::onEnter();
        note("transition");
    }
};

// Nothing keeps a reference to the one the test makes, so its destructor shows when the frame lets
// go of unheld objects.
class Doomed : public Ref {
public:
    ~Doomed() override { note("release"); }
};

class DrawNoter : public NullRenderer {
public:
    void beginFrame(Color4B c) override {
        note("draw");
        NullRenderer::beginFrame(c);
    }
};

class RuntimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gJournal = &journal;
    }
    void TearDown() override {
        // The test body has returned by now and its local renderer is destroyed, so the Runtime
        // must drop the pointer before the base tear-down goes on.
        Runtime::instance().setRenderer(nullptr);
        gJournal = nullptr;
        EngineTest::TearDown();
    }
    std::vector<std::string> journal;
};

TEST_F(RuntimeTest, AFrameRunsInputPostsActionsUpdatesTransitionsDrawingThenReleases) {
    Runtime& rt = Runtime::instance();
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    Updater* u = make<Updater>();
    scene->addChild(u);
    u->scheduleUpdate();
    // CallFunc takes no time, so the endless repeat has to be limited to one run per frame: the
    // journal below expects a single "action".
    u->runAction(RepeatForever::create(CallFunc::create([] { note("action"); })));
    auto* l = TouchAllAtOnceListener::create();
    l->onTouchesBegan = [](const std::vector<Touch*>&) { note("input"); };
    rt.events().addListenerWithFixedPriority(l, 1);
    DrawNoter renderer;
    rt.setRenderer(&renderer);
    rt.stepFrame();
    // The first frame has already noted its own action, update and draw; clearing leaves just the
    // second frame's entries to compare.
    journal.clear();

    // The four requests are made in the reverse of the order expected below (release, transition,
    // post, input), so the journal can only match if the frame itself sets the order.
    make<Doomed>();
    rt.replaceScene(make<EnteringScene>());
    rt.post([] { note("post"); });
    rt.queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
    rt.stepFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"input", "post", "action", "update", "transition", "draw",
                                                 "release"}));
}

TEST_F(RuntimeTest, PostsFromSeveralThreadsAllRunInOrderPerThread) {
    Runtime& rt = Runtime::instance();
    constexpr int kThreads = 4, kEach = 2000;
    // No lock is needed: the posting threads only queue lambdas, and those run inside stepFrame on
    // this thread, which alone touches the lists.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&rt, &seen, t] {
            for (int i = 0; i < kEach; ++i)
                rt.post([&seen, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); });
        });
    // Frames run on this thread while the others post.
    auto total = [&] {
        std::size_t n = 0;
        for (const auto& s : seen) n += s.size();
        return n;
    };
    bool joined = false;
    // Runs until all 4 * 2000 = 8000 posts have been carried out, however they are spread over the
    // frames.
    while (total() < static_cast<std::size_t>(kThreads * kEach)) {
        rt.stepFrame();
        // Waiting for the first posts to arrive lets frames overlap with the posting threads.
        // After the join everything is queued, and further steps drain the rest.
        if (!joined && total() > 0) {
            for (auto& th : threads) th.join();
            joined = true;
        }
    }
    if (!joined)
        for (auto& th : threads) th.join();
    std::vector<int> expected(kEach);
    for (int i = 0; i < kEach; ++i) expected[static_cast<std::size_t>(i)] = i;
    // A lost, doubled or swapped post changes one of the lists. Order between different threads is
    // left open.
    for (const auto& s : seen) EXPECT_EQ(s, expected);

    // A post made while posts run waits for the next frame.
    int runs = 0;
    // The outer post runs in the first step and queues the inner one. If the inner ran in the same
    // step, a post that keeps posting itself could hold a frame forever.
    rt.post([&] { rt.post([&] { ++runs; }); });
    rt.stepFrame();
    EXPECT_EQ(runs, 0);
    rt.stepFrame();
    EXPECT_EQ(runs, 1);
}

TEST_F(RuntimeTest, APlatformCallComesFromOutsideTheFrameAndIsQueuedBeforeTheNextOne) {
    Runtime& rt = Runtime::instance();
    NullHost host;
    const std::thread::id engineThread = std::this_thread::get_id();
    // Starts as the engine's thread, so the check below also fails if the callback is not run at
    // all.
    std::thread::id calledOn = engineThread;
    int answered = 0;
    // calledOn is read right afterwards without a lock, so the test relies on the callback having
    // finished when this returns.
    host.callFromPlatform([&] {
        calledOn = std::this_thread::get_id();
        rt.post([&] { ++answered; });
    });
    EXPECT_NE(calledOn, engineThread) << "the call came on the engine's own thread";
    EXPECT_EQ(answered, 0) << "the answer ran before a frame";
    rt.stepFrame();
    EXPECT_EQ(answered, 1) << "the answer was not there for the next frame";
}

TEST_F(RuntimeTest, AStoppedLoopLetsNoTimePass) {
    Runtime& rt = Runtime::instance();
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    int posts = 0;
    // One step is 1/60 s, so a move of 60 units in 1 s has gone 60 / 60 = 1 unit.
    rt.stepFrame();
    rt.stopLoop();
    rt.post([&] { ++posts; });
    // A hundred steps with the loop stopped must leave the count at 1, the time at 1/60 s and the
    // node at x = 1, with the post kept waiting.
    for (int i = 0; i < 100; ++i) rt.stepFrame();
    EXPECT_EQ(rt.frameCount(), 1u);
    EXPECT_DOUBLE_EQ(rt.totalTime(), 1.0 / 60.0);
    EXPECT_NEAR(n->getPositionX(), 1.0f, 1e-4);
    EXPECT_EQ(posts, 0);
    rt.startLoop();
    rt.stepFrame();
    EXPECT_EQ(posts, 1);
    // Only one more step's worth of movement, 1 + 1 = 2: the stopped steps are not caught up.
    EXPECT_NEAR(n->getPositionX(), 2.0f, 1e-4);
}

TEST_F(RuntimeTest, ResetTearsEverythingDown) {
    Runtime& rt = Runtime::instance();
    // Objects alive before the test count too, so the reset is measured against this figure, not
    // against zero.
    const std::size_t live = Ref::liveObjects();
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::create();
        s->runAction(RepeatForever::create(RotateBy::create(1, 360)));
        s->scheduleUpdate();
        scene->addChild(s);
        rt.events().addListenerWithSceneGraphPriority(TouchOneByOneListener::create(), s);
    }
    // One step is far shorter than the fade, so the reset arrives with two scenes, running
    // actions, listeners, a post and a touch all outstanding.
    rt.replaceSceneWithFade(Scene::create());
    rt.stepFrame();
    rt.post([] { FAIL() << "posts are dropped by a reset"; });
    rt.queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
    rt.reset();
    EXPECT_EQ(Ref::liveObjects(), live);
    EXPECT_EQ(rt.runningScene(), nullptr);
    EXPECT_FALSE(rt.isTransitioning());
    EXPECT_EQ(rt.events().listenerCount(), 0u);
    EXPECT_EQ(rt.frameCount(), 0u);
    EXPECT_EQ(rt.totalTime(), 0.0);
    // Would run the post, and so fail, if the reset had kept it; it also takes a frame through
    // with no running scene.
    rt.stepFrame();
}

TEST_F(RuntimeTest, ViewMapsWindowPixelsOntoTheDesignAreaExactly) {
    View* view = View::create("test");
    EXPECT_EQ(Runtime::instance().view(), view);
    view->setDesignResolution(750, 1134);
    view->setFrameSize(Size(375, 1134));  // half as wide: stretched, no borders
    EXPECT_EQ(view->windowToDesign(Vec2(0, 0)), Vec2(0, 1134));
    EXPECT_EQ(view->windowToDesign(Vec2(375, 1134)), Vec2(750, 0));
    // The axes scale separately, x by 750 / 375 = 2 and y by 1134 / 1134 = 1, and y is flipped
    // because window y runs down: (100, 567) gives (200, 1134 - 567) = (200, 567).
    EXPECT_EQ(view->windowToDesign(Vec2(100, 567)), Vec2(200, 567));
    EXPECT_EQ(Runtime::instance().getDesignSize(), Size(750, 1134));
    // No audio engine or host set: stand-ins that record and log.
    Runtime::instance().audio().playMusic("sound/music.mp3");
    EXPECT_EQ(Runtime::instance().audio().musicState(), MusicState::Playing);
    Runtime::instance().audio().stopMusic();
    EXPECT_TRUE(Runtime::instance().host().openURL("https://example.org/redhood"));
}

// A notice (the desktop's message box) is drawn over the scene and the fade for its time while
// frames go on as usual, then goes by itself; a newer one replaces it.
TEST_F(RuntimeTest, ANoticeIsDrawnOverTheSceneWhileFramesGoOnThenGoesByItself) {
    struct Capture : NullRenderer {
        std::vector<std::pair<Texture*, Color4B>> drawn;
        void beginFrame(Color4B c) override {
            // Cleared per drawn frame, so the list describes the last picture drawn; a frame that
            // is not drawn leaves it as it was.
            drawn.clear();
            NullRenderer::beginFrame(c);
        }
        void drawQuads(Texture* t, BlendMode b, const Quad* q, std::size_t n) override {
            NullRenderer::drawQuads(t, b, q, n);
            // One entry per quad, not per call, so the sizes checked below do not depend on
            // batching. The top-left corner's colour stands for the quad.
            for (std::size_t i = 0; i < n; ++i) drawn.emplace_back(t, q[i].tl.color);
        }
    } renderer;
    // The test folder is made by whichever test needs it first: this one may be the first.
    const std::filesystem::path dir = REDHOOD_TEST_TMP;
    std::filesystem::create_directories(dir);
    // The process id keeps test processes running side by side from writing or removing each
    // other's file.
    const std::string font = (dir / ("notice-font-" + std::to_string(::getpid()) + ".ttf")).string();
    {
        std::ofstream out(font);
        out << "a font";
        // Closing first flushes the data, so a failed write shows in the stream's state.
        out.close();
        ASSERT_TRUE(out) << "cannot write " << font;
    }
    Runtime& rt = Runtime::instance();
    rt.setRenderer(&renderer);
    rt.setNoticeFont(font);
    Scene* scene = Scene::create();
    Sprite* backdrop = Sprite::createWithTexture(renderer.createTexture(4, 4, nullptr));
    scene->addChild(backdrop);
    rt.runWithScene(scene);
    rt.stepFrame();
    ASSERT_EQ(renderer.drawn.size(), 1u);

    rt.showNotice("Saved data", "Your progress cannot be saved at the moment.", 2.0);
    EXPECT_TRUE(rt.isNoticeShown());
    rt.stepFrame();
    ASSERT_EQ(renderer.drawn.size(), 3u) << "the scene, the panel and the text";
    EXPECT_EQ(renderer.drawn[0].first, backdrop->getTexture()) << "the scene is drawn first, under it";
    // The panel is a plain coloured quad and has no texture, unlike the text after it.
    EXPECT_EQ(renderer.drawn[1].first, nullptr);
    EXPECT_GT(renderer.drawn[1].second.a, 200) << "the panel hides what is under the text";
    EXPECT_NE(renderer.drawn[2].first, nullptr);

    const std::uint64_t before = rt.frameCount();
    for (int i = 0; i < 60; ++i) rt.stepFrame();
    EXPECT_EQ(rt.frameCount(), before + 60);
    EXPECT_TRUE(rt.isNoticeShown());
    // The first notice has used 61 of its 120 frames and has 59 left. The new one gets 60 of its
    // own, so it must still be up after 59 more.
    rt.showNotice("", "a newer one", 1.0);
    for (int i = 0; i < 59; ++i) rt.stepFrame();
    EXPECT_TRUE(rt.isNoticeShown()) << "the newer notice keeps its own time";
    rt.stepFrame();
    // A second step past the 59 keeps the check from hanging on whether sixty sixtieths add up to
    // exactly 1.0.
    rt.stepFrame();
    EXPECT_FALSE(rt.isNoticeShown());
    // The list only changes when a frame is drawn, so a single quad also shows that the notice's
    // going caused a redraw.
    EXPECT_EQ(renderer.drawn.size(), 1u);
    std::filesystem::remove(font);
}

}  // namespace

namespace {

// Counts frames drawn and frames it was told nothing changed.
class FrameCounter : public NullRenderer {
public:
    void beginFrame(Color4B c) override {
        ++drawn;
        NullRenderer::beginFrame(c);
    }
    void idleFrame() override { ++idle; }
    int drawn = 0, idle = 0;
};

}  // namespace

// A frame whose picture would be the one already on screen is neither drawn nor handed to the
// renderer; anything visible that changes draws the next frame; stepping goes on either way.
TEST_F(RuntimeTest, AStillFrameIsNotDrawn) {
    Runtime& rt = Runtime::instance();
    FrameCounter renderer;
    rt.setRenderer(&renderer);
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    Ptr<Texture> picture = renderer.createTexture(8, 8, nullptr);
    // Not used by a sprite until a later change, so this reference has to keep it alive over the
    // frames between.
    Ptr<Texture> other = renderer.createTexture(8, 8, nullptr);
    Sprite* sprite = Sprite::createWithTexture(picture);
    scene->addChild(sprite);
    sprite->setPosition({100, 100});
    rt.stepFrame();
    ASSERT_EQ(renderer.drawn, 1);

    const std::uint64_t before = rt.frameCount();
    for (int i = 0; i < 5; ++i) rt.stepFrame();
    EXPECT_EQ(rt.frameCount(), before + 5) << "stepping stopped";
    EXPECT_EQ(renderer.drawn, 1);
    EXPECT_EQ(renderer.idle, 5);
    EXPECT_FALSE(rt.lastFrameDrawn());

    // The entries build on one another, so their order matters: hiding the sprite must follow the
    // changes made to it, which would otherwise not be visible, and replacing the scene comes last
    // because it gives up the scene that holds the sprite.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved",
         [&] {
             sprite->setPosition({101, 100});
         }},
        {"faded", [&] { sprite->setOpacity(128); }},
        {"tinted",
         [&] {
             sprite->setColor({255, 0, 0});
         }},
        {"turned", [&] { sprite->setRotation(10); }},
        {"another picture of the same size",
         [&] {
             // Both textures are 8 by 8 and the rectangle is the whole picture, so the texture is
             // what sets this frame apart from the last.
             sprite->setSpriteFrame(SpriteFrame::create(other, {0, 0, 8, 8}, false, {}, {8, 8}));
         }},
        {"a node added", [&] { scene->addChild(Sprite::createWithTexture(picture)); }},
        {"hidden", [&] { sprite->setVisible(false); }},
        {"the window asks for it", [&] { rt.requestRedraw(); }},
        {"another scene", [&] { rt.replaceScene(Scene::create()); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const int drawn = renderer.drawn;
        c.change();
        rt.stepFrame();
        EXPECT_EQ(renderer.drawn, drawn + 1);
        EXPECT_TRUE(rt.lastFrameDrawn());
        rt.stepFrame();
        EXPECT_EQ(renderer.drawn, drawn + 1) << "the frame after the change stands still";
    }
    // A screenshot's drawing always draws.
    const int drawn = renderer.drawn;
    rt.drawNow();
    EXPECT_EQ(renderer.drawn, drawn + 1);
}

namespace {

// Walks right a little every frame, as characters do.
class Walker : public Sprite {
public:
    // Half a unit a frame at 1/60 s (30 / 60), enough to make the picture differ from the one
    // before.
    void update(float dt) override { setPosition(getPosition() + Vec2(30 * dt, 0)); }
};

}  // namespace

// Something that moves every frame keeps every frame drawn.
TEST_F(RuntimeTest, AMovingSceneDrawsEveryFrame) {
    Runtime& rt = Runtime::instance();
    FrameCounter renderer;
    rt.setRenderer(&renderer);
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    Ptr<Texture> picture = renderer.createTexture(8, 8, nullptr);
    // createWithTexture would build a plain Sprite, so the subclass is made first and given its
    // texture afterwards.
    Walker* walker = make<Walker>();
    walker->initWithTexture(picture);
    scene->addChild(walker);
    walker->scheduleUpdate();
    for (int i = 0; i < 120; ++i) rt.stepFrame();
    EXPECT_EQ(renderer.drawn, 120);
    EXPECT_EQ(renderer.idle, 0);
}

namespace {

// Notes the textures each scene about to be shown was announced with.
class ComingNoter : public NullRenderer {
public:
    void willShow(const std::vector<Texture*>& textures) override { announced.push_back(textures); }
    std::vector<std::vector<Texture*>> announced;
};

// Children are added in list order, so a child's index matches its texture's; a texture listed
// twice gets two sprites.
Scene* sceneDrawing(const std::vector<Texture*>& textures) {
    Scene* scene = Scene::create();
    for (Texture* t : textures) scene->addChild(Sprite::createWithTexture(t));
    return scene;
}

}  // namespace

// A scene about to be shown is announced to the renderer with the textures its first frame
// draws, as it is run or asked for (before a fade starts), so their pictures can be readied
// meanwhile; hidden and transparent parts are not among them. Nothing is announced while frames
// are not drawn (headless).
TEST_F(RuntimeTest, AComingSceneIsAnnouncedWithTheTexturesItDraws) {
    Runtime& rt = Runtime::instance();
    ComingNoter renderer;
    rt.setRenderer(&renderer);
    rt.setDrawEnabled(true);
    Ptr<Texture> a(renderer.createTexture(4, 4, nullptr)), b(renderer.createTexture(4, 4, nullptr)),
        hidden(renderer.createTexture(4, 4, nullptr)), clear(renderer.createTexture(4, 4, nullptr));
    Scene* first = sceneDrawing({a.get(), b.get(), a.get()});
    rt.runWithScene(first);
    ASSERT_EQ(renderer.announced.size(), 1u);
    // a is drawn by two sprites but listed once, at its first place. No frame has been stepped
    // yet: running the scene is enough.
    EXPECT_EQ(renderer.announced[0], (std::vector<Texture*>{a.get(), b.get()}));

    Scene* next = sceneDrawing({b.get(), hidden.get(), clear.get()});
    // Children 1 and 2 carry the textures hidden and clear, which leaves b as the only one to
    // announce.
    next->getChildren()[1]->setVisible(false);
    next->getChildren()[2]->setOpacity(0);
    rt.replaceSceneWithFade(next);
    ASSERT_EQ(renderer.announced.size(), 2u);
    EXPECT_EQ(renderer.announced[1], (std::vector<Texture*>{b.get()}));
    // Asked for while the fade is still outstanding, and announced at once all the same.
    rt.replaceScene(sceneDrawing({a.get()}));
    EXPECT_EQ(renderer.announced.size(), 3u);

    rt.setDrawEnabled(false);
    rt.replaceScene(sceneDrawing({a.get()}));
    EXPECT_EQ(renderer.announced.size(), 3u);
}
