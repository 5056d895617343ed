/*
 * Shows a board picture over the paused menu, in two stages: create makes the picture, and
 * addEvent adds the means to close it. A caller that skips addEvent has to call close itself, or
 * the menu stays paused.
 */
#include "screens/InfoScene.h"

#include <engine/Runtime.h>

#include "app/Layout.h"
#include "screens/MenuOverlay.h"

InfoScene* InfoScene::create(engine::Scene* scene, const std::string& board) {
    if (scene) {
        // Taken out directly and not through close, which would resume the menu just before the
        // new overlay pauses it.
        if (engine::Node* old = scene->getChildByName(kName)) old->removeFromParentAndCleanup(true);
    }
    auto* self = engine::make<InfoScene>();
    if (!self->init()) return nullptr;
    self->initOptions(board);
    if (scene) scene->addChild(self, Layout::kOverlayZ);
    return self;
}

void InfoScene::initOptions(const std::string& board) {
    setName(kName);
    MenuOverlay::pauseMenu(true);
    boardSprite = Layout::addDimmedBoard(this, board.c_str(), 0.25f, 1);
}

void InfoScene::addEvent() {
    if (yesButton) return;  // one button and one set of listeners
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    yesButton = engine::Sprite::create("yes_btn.png");
    yesButton->setScale(1.5f, 1.3f);
    // Centred on the board's lower edge, so initOptions must have placed the board first.
    yesButton->setPosition(0.5f * screen.width, boardSprite->getBoundingBox().minY());
    addChild(yesButton, 3);

    MenuOverlay::addCloseListeners(this, yesButton, [this] { close(); });
}

void InfoScene::close() {
    removeFromParentAndCleanup(true);
    MenuOverlay::pauseMenu(false);
}
