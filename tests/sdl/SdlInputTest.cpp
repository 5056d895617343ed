// SDL input as the game sees it: the mouse and fingers become touches in design coordinates
// through the window's stretch (for a window of another aspect too), fingers get ids of their
// own, keys become engine keys. Events are made up here and delivered through the runtime.

#include <gtest/gtest.h>

#include <vector>

#include "SdlInput.h"
#include "SdlTest.h"
#include "engine/Engine.h"

using namespace engine;
using engine::sdl::SdlInput;

namespace {

// One touch as the listener was told of it, copied out so the checks do not depend on the engine's
// Touch objects after the frame.
struct Seen {
    TouchPhase phase;
    int id;
    Vec2 at;
};

// Sends made-up SDL events to an SdlInput and records what the engine's listeners receive. A test
// sends its events, calls frame() to have them delivered, then compares the records.
class SdlInputTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        Runtime& rt = Runtime::instance();
        View* view = View::create("Lanterra");
        // One window pixel is 750 / 1000 = 0.75 design units across and 1134 / 500 = 2.268 up, so
        // a mix-up of the two axes shows in the results.
        view->setDesignResolution(750, 1134);
        view->setFrameSize({1000, 500});  // a landscape window: both axes stretched differently
        Scene* scene = Scene::create();
        rt.runWithScene(scene);
        // Stepped before the listeners are added, so nothing from this first frame gets into the
        // records.
        rt.stepFrame();
        auto* touches = TouchAllAtOnceListener::create();
        // Builds a callback that remembers its phase, so one piece of code serves all four. A
        // batch of several touches becomes several entries, in the batch's order.
        auto record = [this](TouchPhase phase) {
            return [this, phase](const std::vector<Touch*>& ts) {
                for (Touch* t : ts) seen.push_back({phase, t->id, t->location});
            };
        };
        touches->onTouchesBegan = record(TouchPhase::Began);
        touches->onTouchesMoved = record(TouchPhase::Moved);
        touches->onTouchesEnded = record(TouchPhase::Ended);
        touches->onTouchesCancelled = record(TouchPhase::Cancelled);
        rt.events().addListenerWithFixedPriority(touches, 1);
        auto* keyboard = KeyboardListener::create();
        keyboard->onKeyPressed = [this](Key k) {
            keys.push_back({k, true});
            return false;
        };
        keyboard->onKeyReleased = [this](Key k) {
            keys.push_back({k, false});
            return false;
        };
        rt.events().addListenerWithFixedPriority(keyboard, 1);
    }

    // handle() has to return true even for events that lead to no touch or key, such as the right
    // button or F13.
    void send(const SDL_Event& e) { EXPECT_TRUE(input.handle(e)); }
    // Takes window pixels from the top left. SDL_Event is a union, so motion and button events
    // must each fill their own member.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        send(e);
    }
    // Finger positions are fractions of the window, not pixels: (0.5, 0.5) is its middle and (0,
    // 1) its bottom left corner.
    void finger(Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = f;
        e.tfinger.x = x;
        e.tfinger.y = y;
        send(e);
    }
    void key(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        e.key.repeat = repeat;
        send(e);
    }
    static void frame() { Runtime::instance().stepFrame(); }

    // GoogleTest makes a new fixture for each test, so no held button or finger id carries over.
    SdlInput input;
    std::vector<Seen> seen;
    // Each key with true for a press and false for a release, in order of arrival.
    std::vector<std::pair<Key, bool>> keys;
};

void expectAt(const Seen& s, TouchPhase phase, int id, float x, float y) {
    EXPECT_EQ(s.phase, phase);
    EXPECT_EQ(s.id, id);
    EXPECT_NEAR(s.at.x, x, 1e-3);
    EXPECT_NEAR(s.at.y, y, 1e-3);
}

TEST_F(SdlInputTest, WindowPositionsMapToDesignUnitsThroughTheStretch) {
    const struct {
        // Window y runs down and design y runs up. For (100, 400), x is 100 * 0.75 = 75 and y is
        // (500 - 400) * 2.268 = 226.8.
        float px, py, x, y;
    } cases[] = {{0, 0, 0, 1134}, {1000, 500, 750, 0}, {500, 250, 375, 567}, {100, 400, 75, 226.8f}};
    for (const auto& c : cases) {
        const Vec2 d = SdlInput::toDesign({c.px, c.py});
        EXPECT_NEAR(d.x, c.x, 1e-3);
        EXPECT_NEAR(d.y, c.y, 1e-3);
    }
}

TEST_F(SdlInputTest, TheLeftMouseButtonIsTouchZero) {
    mouse(SDL_MOUSEMOTION, 10, 10);  // not held: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 100, 400);
    mouse(SDL_MOUSEMOTION, 200, 400);
    mouse(SDL_MOUSEBUTTONDOWN, 300, 100, SDL_BUTTON_RIGHT);  // other buttons are not touches
    mouse(SDL_MOUSEBUTTONUP, 200, 250);
    mouse(SDL_MOUSEMOTION, 300, 300);
    EXPECT_TRUE(seen.empty());  // queued for the start of the next frame
    frame();
    // Six events make three touches: both motions without the button held and the right button's
    // press leave nothing. The check stops the test before a missing entry is read.
    ASSERT_EQ(seen.size(), 3u);
    expectAt(seen[0], TouchPhase::Began, 0, 75, 226.8f);
    expectAt(seen[1], TouchPhase::Moved, 0, 150, 226.8f);
    expectAt(seen[2], TouchPhase::Ended, 0, 150, 567);
}

TEST_F(SdlInputTest, FingersAreTouchesWithTheirOwnIds) {
    // The held mouse button has id 0, so the fingers start from 1: SDL's 9001 becomes 1 and 77
    // becomes 2. When 9001 lifts, finger 5 gets id 1 while 77 still holds 2.
    mouse(SDL_MOUSEBUTTONDOWN, 500, 250);
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 77, 0.0f, 1.0f);
    finger(SDL_FINGERMOTION, 9001, 1.0f, 0.0f);
    finger(SDL_FINGERUP, 9001, 1.0f, 0.0f);
    finger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);  // takes the freed id again
    // Touch screens also send made-up mouse events: those are not a second touch.
    mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    frame();
    ASSERT_EQ(seen.size(), 6u);
    expectAt(seen[0], TouchPhase::Began, 0, 375, 567);
    expectAt(seen[1], TouchPhase::Began, 1, 375, 567);
    expectAt(seen[2], TouchPhase::Began, 2, 0, 0);
    expectAt(seen[3], TouchPhase::Moved, 1, 750, 1134);
    expectAt(seen[4], TouchPhase::Ended, 1, 750, 1134);
    // A quarter of the way across and down: 0.25 * 750 = 187.5 and (1 - 0.25) * 1134 = 850.5.
    expectAt(seen[5], TouchPhase::Began, 1, 187.5f, 850.5f);
}

TEST_F(SdlInputTest, CancellingEndsEveryTouchInProgress) {
    mouse(SDL_MOUSEBUTTONDOWN, 500, 250);
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    input.cancelAll();
    mouse(SDL_MOUSEBUTTONUP, 500, 250);  // the release after the cancel is not a touch
    frame();
    // Two beginnings and two cancels. Only the phases of the last two are checked, so mouse and
    // finger may be cancelled in either order.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].phase, TouchPhase::Cancelled);
    EXPECT_EQ(seen[3].phase, TouchPhase::Cancelled);
}

TEST_F(SdlInputTest, KeysBecomeEngineKeys) {
    key(SDL_KEYDOWN, SDLK_d);
    key(SDL_KEYDOWN, SDLK_d, 1);  // held-key repeats are not new presses
    key(SDL_KEYUP, SDLK_d);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_F13);  // no use to the game
    frame();
    // Five events leave three entries; the repeat and F13 add none, not even an Unknown key.
    const std::vector<std::pair<Key, bool>> expected{{Key::D, true}, {Key::D, false}, {Key::Escape, true}};
    EXPECT_EQ(keys, expected);

    // Several SDL keys may share one engine key: the keypad's digits and Enter count as the main
    // ones, and the Back key of a phone as Escape.
    const struct {
        SDL_Keycode code;
        Key key;
    } table[] = {{SDLK_a, Key::A},
                 {SDLK_z, Key::Z},
                 {SDLK_0, Key::Num0},
                 {SDLK_9, Key::Num9},
                 {SDLK_KP_4, Key::Num4},
                 {SDLK_SPACE, Key::Space},
                 {SDLK_RETURN, Key::Return},
                 {SDLK_KP_ENTER, Key::Return},
                 {SDLK_BACKSPACE, Key::Backspace},
                 {SDLK_F11, Key::F11},
                 {SDLK_UP, Key::Up},
                 {SDLK_LEFT, Key::Left},
                 {SDLK_AC_BACK, Key::Escape},
                 {SDLK_F1, Key::Unknown}};
    for (const auto& t : table) EXPECT_EQ(SdlInput::keyFor(t.code), t.key) << SDL_GetKeyName(t.code);
}

}  // namespace
