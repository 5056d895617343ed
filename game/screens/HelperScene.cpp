#include "screens/HelperScene.h"

#include "characters/Helper.h"
#include "screens/GameMenuScene.h"

namespace {

void pauseMenu(bool pause) {
    engine::Scene* scene = engine::Runtime::instance().runningScene();
    Helper::getInstance()->pauseRecursive(scene ? scene->getChildByName(GameMenuScene::kName) : nullptr,
                                          pause);
}

}  // namespace

HelperScene* HelperScene::create(engine::Scene* scene) {
    auto* self = engine::make<HelperScene>();
    if (!self->init()) return nullptr;
    self->setName(kName);
    self->initOptions();
    self->addEvent();
    if (scene) scene->addChild(self, 20);
    return self;
}

void HelperScene::initOptions() {
    pauseMenu(true);
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    engine::Sprite* page = engine::Sprite::create("gameinfo.png");
    if (const engine::Size own = page->getContentSize(); own.width > 0 && own.height > 0)
        page->setScale(screen.width / own.width, screen.height / own.height);
    page->setPosition(0.5f * screen.width, 0.5f * screen.height);
    addChild(page, 1);

    exitButton = engine::Sprite::create("exit_btn.png");
    exitButton->setScale(1.5f, 1.3f);
    exitButton->setPosition(0.5f * screen.width, exitButton->getContentSize().height / 2);
    addChild(exitButton, 2);
}

void HelperScene::addEvent() {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    // The closing tap is claimed: the menu resumes at once and must not take the same tap
    // for the button lying under this one.
    touches->onTouchBegan = [this](engine::Touch* touch) {
        if (!exitButton->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) return false;
        close();
        return true;
    };
    events.addListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        if (key != engine::Key::Escape) return false;
        close();
        return true;
    };
    events.addListenerWithSceneGraphPriority(keys, this);
}

void HelperScene::close() {
    removeFromParentAndCleanup(true);
    pauseMenu(false);
}
