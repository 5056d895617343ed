/*
 * Shows the menu background and builds the button panel after a delay, which is long behind the
 * splash of the first menu and short for later ones. The flag that tells the two cases apart lives
 * in GameData, so it outlasts each menu scene. Control runs from init through a timed action to
 * initOptions, and from there through a second one to the panel's show.
 */
#include "screens/GameMenuScene.h"

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "screens/MenuButton.h"

namespace {

// A picture stretched over the whole design area (not cropped).
engine::Sprite* fullScreen(const char* file) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    engine::Sprite* sprite = Layout::fit(engine::Sprite::create(file), screen.width, screen.height);
    sprite->setPosition(0.5f * screen.width, 0.5f * screen.height);
    return sprite;
}

}  // namespace

engine::Scene* GameMenuScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameMenuScene* layer = create()) scene->addChild(layer);
    return scene;
}

GameMenuScene* GameMenuScene::create() {
    auto* self = engine::make<GameMenuScene>();
    return self->init() ? self : nullptr;
}

bool GameMenuScene::init() {
    if (!engine::Layer::init()) return false;
    setName(kName);
    // The flag works against its name: it is false until the first splash has run its time, then
    // true. It is set in the timed callback below, not here.
    const bool firstMenu = !GameData::isFirstTimeOpen;
    if (firstMenu) {
        engine::Sprite* splash = fullScreen("slashscreen.png");
        splash->setName(kSplashName);
        addChild(splash, 100);
    }
    addChild(fullScreen("load_bg.png"), 0);
    runAction(engine::Sequence::create({engine::DelayTime::create(firstMenu ? kSplashSeconds : kLaterDelay),
                                        engine::CallFunc::create([this, firstMenu] {
                                            // The panel is built while the splash, at z-order 100,
                                            // still covers the layer; the splash is removed
                                            // afterwards.
                                            initOptions();
                                            if (firstMenu) {
                                                GameData::isFirstTimeOpen = true;
                                                removeChildByName(kSplashName);
                                            }
                                        })}));
    return true;
}

void GameMenuScene::initOptions() {
    // The panel adds itself to this layer and starts fully transparent, so nothing of it is seen
    // until show runs.
    menuButton = MenuButton::create(this);
    if (!menuButton) return;
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kShowDelay), engine::CallFunc::create([this] { menuButton->show(); })}));
}
