/*
 * Looks the menu up by name in the running scene and hands it to Helper to pause or resume, and
 * gives an overlay a touch and a key listener that each hold their own copy of the close function.
 */
#include "screens/MenuOverlay.h"

#include <engine/Input.h>
#include <engine/Runtime.h>

#include "characters/Helper.h"
#include "screens/GameMenuScene.h"

void MenuOverlay::pauseMenu(bool pause) {
    engine::Scene* scene = engine::Runtime::instance().runningScene();
    // Without a running scene Helper is handed a null pointer, as there is no menu to look up.
    Helper::getInstance()->pauseRecursive(scene ? scene->getChildByName(GameMenuScene::kName) : nullptr,
                                          pause);
}

void MenuOverlay::addCloseListeners(engine::Node* overlay, engine::Node* button,
                                    std::function<void()> close) {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [overlay, button, close](engine::Touch* touch) {
        // The tap is converted to the overlay's space, so button is expected to be a direct child
        // of overlay for its box to match.
        if (!button->getBoundingBox().containsPoint(overlay->convertTouchToNodeSpace(touch))) return false;
        close();
        return true;
    };
    events.addListenerWithSceneGraphPriority(touches, overlay);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [close](engine::Key key) {
        if (key != engine::Key::Escape) return false;
        close();
        return true;
    };
    events.addListenerWithSceneGraphPriority(keys, overlay);
}
