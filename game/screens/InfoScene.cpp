#include "screens/InfoScene.h"

#include "screens/MenuOverlay.h"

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
    MenuOverlay::pauseMenu(true);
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

    MenuOverlay::addCloseListeners(this, yesButton, [this] { close(); });
}

void InfoScene::close() {
    removeFromParentAndCleanup(true);
    MenuOverlay::pauseMenu(false);
}
