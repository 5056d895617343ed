/*
 * Builds each screen as a scene with one layer, a centred label and a touch listener, then leaves
 * it to the HUD to change scene on a tap. A shared builder does this work, so the public functions
 * differ just in name, text and tap action. The score is read while the text is put together, so a
 * later change of the total does not reach a screen already built.
 */
#include "hud/StandInScreens.h"

#include <functional>
#include <string>

#include "app/GameData.h"
#include "hud/HUD.h"

namespace {

engine::Scene* screen(const char* name, const std::string& text, std::function<void()> onTap) {
    const engine::Size size = engine::Runtime::instance().getDesignSize();
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    layer->setName(name);
    engine::Label* label = engine::Label::createWithTTF(text, "fonts/Marker Felt.ttf", 48, size.width * 0.8f,
                                                        engine::TextAlign::Center);
    label->setPosition(0.5f * size.width, 0.5f * size.height);
    layer->addChild(label);
    auto* listener = engine::TouchOneByOneListener::create();
    listener->setSwallowTouches(true);
    // The action runs on touch-down, not on release. Returning true claims the touch, and with
    // swallowing on, it goes no further.
    listener->onTouchBegan = [onTap = std::move(onTap)](engine::Touch*) {
        onTap();
        return true;
    };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(listener, layer);
    scene->addChild(layer);
    return scene;
}

}  // namespace

engine::Scene* StandInScreens::menu() {
    return screen("GameMenu_NAME", "Little Red Hood\n\ntap to play", [] { HUD::goToNextStage(); });
}

engine::Scene* StandInScreens::gameOver() {
    return screen("GameOver_NAME",
                  "Game over\n\nscore " + std::to_string(GameData::totalScore) + "\n\ntap for the menu",
                  [] { HUD::goToMenu(); });
}

engine::Scene* StandInScreens::finish() {
    return screen("GameFinish_NAME",
                  "The end\n\nscore " + std::to_string(GameData::totalScore) + "\n\ntap for the menu",
                  [] { HUD::goToMenu(); });
}
