/*
 * Draws GameData's life and fever as two bars and sets off the effects that go with a change. The
 * update methods compare the shared value with the one last drawn and return at once when they
 * match, so they can be called at any time. Set-up builds the backgrounds first, because the fills
 * copy their scale and position, and ends with a first update that draws both bars.
 */
#include "hud/StatusBar.h"

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "characters/Helper.h"
#include "hud/AlertLayer.h"
#include "hud/UltimateView.h"
#include "services/LanterraAudioPlayer.h"

namespace {

engine::ProgressTimer* barOver(engine::Sprite* sprite, float percent) {
    engine::ProgressTimer* bar = engine::ProgressTimer::create(sprite);
    // Midpoint 0 with a change rate of 1 in x and 0 in y makes the bar fill along its width from
    // the left at full height.
    bar->setMidpoint(engine::Vec2(0, 0));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPercentage(percent);
    return bar;
}

float widthOf(const engine::Node* node) {
    return node->getContentSize().width;
}

}  // namespace

StatusBar* StatusBar::create(engine::Node* layer) {
    auto* self = engine::make<StatusBar>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 10);
    return self;
}

void StatusBar::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();

    engine::Sprite* icon = engine::Sprite::create("fever.png");
    icon->setScale(1.5f);
    icon->setPosition(0.1f * screen.width, 0.98f * screen.height);
    addChild(icon, 0);

    feverBarBg = engine::Sprite::create("feverBgBar.png");
    // Stretches the background to 30 % of the screen's width: a 200-wide picture on a 640-wide
    // screen gets 0.3 * 640 / 200 = 0.96. A zero width would divide by zero, so the scale then
    // stays as it is.
    if (widthOf(feverBarBg) > 0) feverBarBg->setScaleX(0.3f * screen.width / widthOf(feverBarBg));
    feverBarBg->setScaleY(1.3f);
    // Content sizes leave out the scale, so the icon's width is multiplied by its scale of 1.5
    // here.
    feverBarBg->setPosition(icon->getPositionX() + widthOf(feverBarBg) / 2 + widthOf(icon) * 1.5f,
                            icon->getPositionY());
    addChild(feverBarBg, 0);

    engine::Sprite* feverFill = engine::Sprite::create("feverBar.png");
    feverFill->setScale(1.3f);
    feverBar = barOver(feverFill, 0);
    feverBar->setScale(feverBarBg->getScaleX(), feverBarBg->getScaleY());
    feverBar->setPosition(feverBarBg->getPosition());
    addChild(feverBar, 1);

    lifeBarBg = engine::Sprite::create("blodBarBg.png");
    if (widthOf(lifeBarBg) > 0) lifeBarBg->setScaleX(0.7f * screen.width / widthOf(lifeBarBg));
    lifeBarBg->setScaleY(1.2f);
    lifeBarBg->setPosition(0.1f * screen.width + widthOf(lifeBarBg) / 2,
                           feverBarBg->getPositionY() - lifeBarBg->getContentSize().height * 1.1f);
    addChild(lifeBarBg, 0);

    lifeBar = barOver(engine::Sprite::create("blodBar.png"), 100);
    lifeBar->setScale(lifeBarBg->getScaleX(), lifeBarBg->getScaleY() - 0.2f);
    // The bounding box includes the scale just set, so the shift is 5 % of the drawn width;
    // setting the scale later would change it.
    lifeBar->setPosition(lifeBarBg->getPositionX() + lifeBar->getBoundingBox().size.width * 0.05f,
                         lifeBarBg->getPositionY());
    addChild(lifeBar, 1);

    alertLayer = AlertLayer::create(this);

    // With -1 as the last value, a life of 0 or more is neither a loss nor a gain from 1 up, so
    // the first update just draws the bar.
    lastLife = -1;
    lastFever = -1;
    updateLifeBar();
    updateFeverBar();
}

void StatusBar::updateLifeBar() {
    if (lastLife == GameData::Life) return;
    if (GameData::Life < lastLife) {
        if (alertLayer) alertLayer->show();
        LanterraAudioPlayer::getInstance()->playBeingHit();
        GameData::totalCombo = 0;
    } else if (lastLife > 0) {
        // A rise from 0 or from the initial -1 does not get here. The sparkle goes to the parent,
        // so it shows only once the bar has been added to one.
        const engine::Size screen = engine::Runtime::instance().getDesignSize();
        engine::ParticleSystem* sparkle = Helper::getInstance()->initParticleEffect(
            engine::Vec2(0.5f * screen.width, 0.1f * screen.height), "particle/particle_healing.plist", 0.6f);
        if (engine::Node* hud = getParent()) hud->addChild(sparkle, 11);
    }
    lastLife = GameData::Life;
    // The cast comes before the division because 3 / 5 in integers is 0; as floats it gives 60 %.
    lifeBar->setPercentage(static_cast<float>(GameData::Life) / kMaxLife * 100.0f);
}

void StatusBar::updateFeverBar() {
    if (lastFever == GameData::Fever) return;
    if (GameData::Fever >= kFullFever) {
        // The surplus is dropped: 48 + 10 = 58 becomes 0, not 8. The lines below then record and
        // draw the emptied gauge, so the next call does not fire again.
        GameData::Fever = 0;
        UltimateView::create(this);
        GameData::unlockAchievement(4);
    }
    lastFever = GameData::Fever;
    feverBar->setPercentage(static_cast<float>(GameData::Fever) / kFullFever * 100.0f);
}
