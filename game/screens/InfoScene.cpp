#include "screens/InfoScene.h"

#include "characters/Helper.h"
#include "screens/GameMenuScene.h"

namespace {

void pauseMenu(bool pause) {
    engine::Scene* scene = engine::Runtime::instance().runningScene();
    Helper::getInstance()->pauseRecursive(scene ? scene->getChildByName(GameMenuScene::kName) : nullptr,
                                          pause);
}

}  // namespace

InfoScene* InfoScene::create(engine::Scene* scene, const std::string& board) {
    if (scene) {
        if (engine::Node* old = scene->getChildByName(kName)) old->removeFromParentAndCleanup(true);
    }
    auto* self = engine::make<InfoScene>();
    if (!self->init()) return nullptr;
    self->initOptions(board);
    if (scene) scene->addChild(self, 20);
    return self;
}

void InfoScene::initOptions(const std::string& board) {
    setName(kName);
    pauseMenu(true);
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const engine::Vec2 centre(0.5f * screen.width, 0.5f * screen.height);

    engine::Sprite* mask = engine::Sprite::create("mask.png");
    if (const engine::Size own = mask->getContentSize(); own.width > 0 && own.height > 0)
        mask->setScale(screen.width / own.width, screen.height / own.height);
    mask->setPosition(centre);
    mask->setCascadeOpacityEnabled(true);
    mask->setOpacity(100);
    addChild(mask, 1);

    boardSprite = engine::Sprite::create(board);
    if (const engine::Size own = boardSprite->getContentSize(); own.width > 0 && own.height > 0)
        boardSprite->setScale(0.8f * screen.width / own.width, 0.25f * screen.height / own.height);
    boardSprite->setPosition(centre);
    addChild(boardSprite, 2);
}

void InfoScene::addEvent() {
    if (yesButton) return;  // one button and one set of listeners
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    yesButton = engine::Sprite::create("yes_btn.png");
    yesButton->setScale(1.5f, 1.3f);
    yesButton->setPosition(0.5f * screen.width, boardSprite->getBoundingBox().minY());
    addChild(yesButton, 3);

    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    // The closing tap is claimed: the menu resumes at once and must not take the same tap
    // for the button lying under this one.
    touches->onTouchBegan = [this](engine::Touch* touch) {
        if (!yesButton->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) return false;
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

void InfoScene::close() {
    removeFromParentAndCleanup(true);
    pauseMenu(false);
}
