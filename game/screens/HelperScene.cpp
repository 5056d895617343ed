/*
 * Puts a help page over the paused menu and gives control back when it is closed. The pause set in
 * initOptions and the resume in close belong together, so each way of closing has to pass through
 * close.
 */
#include "screens/HelperScene.h"

#include <engine/Runtime.h>

#include "app/Layout.h"
#include "screens/MenuOverlay.h"

HelperScene* HelperScene::create(engine::Scene* scene) {
    auto* self = engine::make<HelperScene>();
    // A failed init returns before initOptions, so the menu is not left paused without an overlay
    // to resume it.
    if (!self->init()) return nullptr;
    self->setName(kName);
    self->initOptions();
    self->addEvent();
    if (scene) scene->addChild(self, 20);
    return self;
}

void HelperScene::initOptions() {
    MenuOverlay::pauseMenu(true);
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    engine::Sprite* page = Layout::fit(engine::Sprite::create("gameinfo.png"), screen.width, screen.height);
    page->setPosition(0.5f * screen.width, 0.5f * screen.height);
    addChild(page, 1);

    exitButton = engine::Sprite::create("exit_btn.png");
    exitButton->setScale(1.5f, 1.3f);
    exitButton->setPosition(0.5f * screen.width, exitButton->getContentSize().height / 2);
    addChild(exitButton, 2);
}

void HelperScene::addEvent() {
    MenuOverlay::addCloseListeners(this, exitButton, [this] { close(); });
}

void HelperScene::close() {
    // pauseMenu uses nothing of this layer, so it may follow the removal even if that has freed
    // the object.
    removeFromParentAndCleanup(true);
    MenuOverlay::pauseMenu(false);
}
