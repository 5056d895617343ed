// Touch and key dispatch: who is served first, claiming and swallowing, all-at-once
// listeners, and listeners removed while a touch is being dispatched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Runtime::instance().runWithScene(scene);
    }

    EventDispatcher& events() { return Runtime::instance().events(); }

    /// A 100 x 100 node at (x, y) whose one-by-one listener claims touches inside it.
    TouchOneByOneListener* button(const std::string& name, float x, float y, int z, bool swallow = true) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 100));
        n->setPosition(x, y);
        n->setName(name);
        scene->addChild(n, z);
        auto* l = TouchOneByOneListener::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, n, name](Touch* t) {
            const Vec2 p = n->convertTouchToNodeSpace(t);
            if (!Rect(0, 0, 100, 100).containsPoint(p)) return false;
            log.push_back(name + " began");
            return true;
        };
        l->onTouchMoved = [this, name](Touch*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*) { log.push_back(name + " ended"); };
        events().addListenerWithSceneGraphPriority(l, n);
        return l;
    }
    TouchAllAtOnceListener* screen(const std::string& name, int priority) {
        auto* l = TouchAllAtOnceListener::create();
        l->onTouchesBegan = [this, name](const std::vector<Touch*>&) { log.push_back(name + " began"); };
        l->onTouchesEnded = [this, name](const std::vector<Touch*>&) { log.push_back(name + " ended"); };
        events().addListenerWithFixedPriority(l, priority);
        return l;
    }
    void tap(Vec2 p, int id = 0) {
        events().dispatchTouch(TouchPhase::Began, id, p);
        events().dispatchTouch(TouchPhase::Ended, id, p);
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(TouchTest, TopmostNodeFirstAndSwallowingHidesTheTouchFromTheScreenListener) {
    button("back", 0, 0, 1);
    button("front", 50, 50, 2);
    screen("screen", 3);

    tap(Vec2(75, 75));  // both cover it: the one drawn on top gets it
    EXPECT_EQ(take(), (Lines{"front began", "front ended"}));
    tap(Vec2(25, 25));  // only the back one
    EXPECT_EQ(take(), (Lines{"back began", "back ended"}));
    tap(Vec2(500, 500));  // nobody claims: the screen listener hears it
    EXPECT_EQ(take(), (Lines{"screen began", "screen ended"}));

    // A global z-order above the rest puts the back one on top.
    scene->getChildByName("back")->setGlobalZOrder(1);
    tap(Vec2(75, 75));
    EXPECT_EQ(take(), (Lines{"back began", "back ended"}));
}

TEST_F(TouchTest, AClaimedTouchGoesOnlyToItsClaimerAndANonSwallowingClaimPassesItOn) {
    button("back", 0, 0, 1);
    button("front", 50, 50, 2, /*swallow=*/false);
    screen("screen", 0);
    events().dispatchTouch(TouchPhase::Began, 4, Vec2(75, 75));
    events().dispatchTouch(TouchPhase::Moved, 4, Vec2(10, 10));  // now over the back one only
    events().dispatchTouch(TouchPhase::Ended, 4, Vec2(10, 10));
    // front claims without swallowing, so back claims it too; back swallows its events.
    EXPECT_EQ(take(),
              (Lines{"front began", "back began", "front moved", "back moved", "front ended", "back ended"}));

    events().dispatchTouch(TouchPhase::Began, 5, Vec2(120, 120));  // front only, not swallowed
    events().dispatchTouch(TouchPhase::Ended, 5, Vec2(120, 120));
    EXPECT_EQ(take(), (Lines{"front began", "screen began", "front ended", "screen ended"}));

    // Events of a touch that never began, or began again without ending, are not mixed up.
    events().dispatchTouch(TouchPhase::Ended, 9, Vec2(75, 75));
    events().dispatchTouch(TouchPhase::Began, 6, Vec2(25, 25));
    events().dispatchTouch(TouchPhase::Began, 6, Vec2(500, 500));
    events().dispatchTouch(TouchPhase::Ended, 6, Vec2(500, 500));
    EXPECT_EQ(take(), (Lines{"back began", "screen began", "screen ended"}));
}

TEST_F(TouchTest, FixedPrioritiesComeAfterNodesLowestFirst) {
    screen("five", 5);
    screen("minus two", -2);
    auto* fixedOne = TouchOneByOneListener::create();
    fixedOne->onTouchBegan = [this](Touch*) { return log.push_back("fixed one-by-one"), false; };
    events().addListenerWithFixedPriority(fixedOne, 1);
    button("node", 0, 0, 0, false);
    events().dispatchTouch(TouchPhase::Began, 0, Vec2(10, 10));
    EXPECT_EQ(take(), (Lines{"node began", "fixed one-by-one", "minus two began", "five began"}));
}

TEST_F(TouchTest, RemovingListenersDuringATouchIsSafe) {
    auto* front = button("front", 0, 0, 2, false);
    auto* back = button("back", 0, 0, 1, false);
    TouchAllAtOnceListener* all = screen("screen", 0);
    // The front one removes the one after it: that one is not served any more.
    front->onTouchBegan = [&](Touch*) {
        log.push_back("front began");
        events().removeListener(back);
        return false;
    };
    tap(Vec2(10, 10));
    EXPECT_EQ(take(), (Lines{"front began", "screen began", "screen ended"}));

    // Everything removed from inside a handler: nobody else hears this touch or later ones.
    front->onTouchBegan = [&](Touch*) {
        log.push_back("front began");
        events().removeAllListeners();
        return true;
    };
    tap(Vec2(10, 10));
    EXPECT_EQ(take(), (Lines{"front began"}));
    EXPECT_EQ(events().listenerCount(), 0u);
    tap(Vec2(10, 10));
    EXPECT_TRUE(take().empty());
    (void)all;
}

// A button whose tap replaces the whole screen from inside its own touch (the game-over
// screen's "restart" builds the next level and its HUD there): the listeners the handler adds
// do not get the touch in flight, in none of its phases, and take part from the next touch.
TEST_F(TouchTest, ListenersAddedDuringATouchTakePartFromTheNextTouchOn) {
    struct Case {
        const char* what;
        TouchPhase addedIn;
        bool claim;  // whether the old button claims the touch
    };
    const Case cases[] = {
        {"added when the touch began, unclaimed", TouchPhase::Began, false},
        {"added when the touch began, claimed without swallowing", TouchPhase::Began, true},
        {"added when the touch ended", TouchPhase::Ended, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events().removeAllListeners();
        TouchOneByOneListener* old = button("old", 0, 0, 1, false);
        const auto replaceEverything = [this] {
            events().removeAllListeners();
            screen("new screen", 0);
            button("new button", 0, 0, 2, true);
        };
        bool replaced = false;
        old->onTouchBegan = [&, c](Touch*) {
            log.push_back("old began");
            if (c.addedIn == TouchPhase::Began && !replaced) {
                replaced = true;
                replaceEverything();
            }
            return c.claim;
        };
        old->onTouchEnded = [&, c](Touch*) {
            log.push_back("old ended");
            if (c.addedIn == TouchPhase::Ended && !replaced) {
                replaced = true;
                replaceEverything();
            }
        };
        tap(Vec2(10, 10));
        // The old button itself went with everything else when its handler replaced the screen.
        const Lines first =
            c.addedIn == TouchPhase::Ended ? Lines{"old began", "old ended"} : Lines{"old began"};
        EXPECT_EQ(take(), first);
        tap(Vec2(10, 10));  // the next touch: the new button on top takes it and swallows it
        EXPECT_EQ(take(), (Lines{"new button began", "new button ended"}));
        tap(Vec2(500, 500));  // and away from it, the new screen listener hears it
        EXPECT_EQ(take(), (Lines{"new screen began", "new screen ended"}));
    }
}

// A listener added by another event while a touch is held down misses the rest of that touch
// (its end included) but hears the next one; a key listener added by a key handler misses
// that key.
TEST_F(TouchTest, AListenerAddedWhileATouchIsHeldMissesItsEndAndKeysWorkTheSame) {
    events().dispatchTouch(TouchPhase::Began, 1, Vec2(500, 500));
    screen("late", 0);
    events().dispatchTouch(TouchPhase::Moved, 1, Vec2(510, 500));
    events().dispatchTouch(TouchPhase::Ended, 1, Vec2(510, 500));
    EXPECT_TRUE(take().empty());
    tap(Vec2(500, 500), 2);
    EXPECT_EQ(take(), (Lines{"late began", "late ended"}));

    auto* first = KeyboardListener::create();
    first->onKeyPressed = [this](Key) {
        log.push_back("first key");
        auto* added = KeyboardListener::create();
        added->onKeyPressed = [this](Key) {
            log.push_back("added key");
            return false;
        };
        events().addListenerWithFixedPriority(added, 1);
        return false;
    };
    events().addListenerWithFixedPriority(first, 0);
    events().dispatchKey(Key::Space, true);
    EXPECT_EQ(take(), (Lines{"first key"}));
    events().dispatchKey(Key::Space, true);
    EXPECT_EQ(take(), (Lines{"first key", "added key"}));
}

TEST_F(TouchTest, OnlyListenersOfActiveNodesInTheRunningSceneAreServed) {
    button("a", 0, 0, 0);
    Node* a = scene->getChildByName("a");
    a->pause();
    tap(Vec2(10, 10));
    EXPECT_TRUE(take().empty());
    a->resume();

    // A node held outside the scene keeps its listener, silent until it is back.
    Ptr<Node> held(a);
    a->removeFromParentAndCleanup(false);
    tap(Vec2(10, 10));
    EXPECT_TRUE(take().empty());
    scene->addChild(a);
    tap(Vec2(10, 10));
    EXPECT_EQ(take(), (Lines{"a began", "a ended"}));

    // Removal with clean-up takes the node's listeners away.
    const std::size_t before = events().listenerCount();
    a->removeFromParent();
    EXPECT_EQ(events().listenerCount(), before - 1);
}

TEST_F(TouchTest, KeysGoToNodesFirstAndAConsumingHandlerStopsThem) {
    Node* n = Node::create();
    scene->addChild(n);
    auto keyListener = [this](const std::string& name, bool consume) {
        auto* l = KeyboardListener::create();
        l->onKeyPressed = [this, name, consume](Key k) {
            log.push_back(name + (k == Key::Escape ? " escape" : " other"));
            return consume;
        };
        return l;
    };
    events().addListenerWithFixedPriority(keyListener("fixed", false), 1);
    events().addListenerWithSceneGraphPriority(keyListener("node", false), n);
    Runtime::instance().queueKey(Key::Escape, true);
    Runtime::instance().queueKey(Key::Escape, false);
    Runtime::instance().stepFrame();
    EXPECT_EQ(take(), (Lines{"node escape", "fixed escape"}));
    events().addListenerWithFixedPriority(keyListener("consumer", true), 0);
    events().dispatchKey(Key::D, true);
    EXPECT_EQ(take(), (Lines{"node other", "consumer other"}));
}

TEST(KeyNames, ParseTheNamesScriptsUse) {
    const std::pair<const char*, Key> cases[] = {
        {"escape", Key::Escape}, {"Space", Key::Space}, {"return", Key::Return}, {"F11", Key::F11},
        {"d", Key::D},           {"Z", Key::Z},         {"1", Key::Num1},        {"left", Key::Left},
        {"", Key::Unknown},      {"f12", Key::Unknown}, {"dd", Key::Unknown},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(keyFromName(name), key) << name;
}

}  // namespace
