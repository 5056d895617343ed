/*
 * Runs the timed protection with its dimming, shield and falling streaks, all driven by actions on
 * the view and its children. The views share a static count and GameData's flag: set-up adds one
 * to the count, and endProtection takes it back. The timer, onExit and the destructor can all
 * reach endProtection, and holdsShare makes the later calls do nothing.
 */
#include "hud/UltimateView.h"

#include <engine/Random.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "characters/RedHood.h"
#include "hud/HUD.h"

int UltimateView::running = 0;

UltimateView* UltimateView::create(engine::Node* parent) {
    auto* self = engine::make<UltimateView>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 0);
    return self;
}

void UltimateView::initOptions() {
    holdsShare = true;
    ++running;
    GameData::ultimateEnable = true;

    Layout::addDimming(this, 0);

    // The shield, shown round the girl once the view is in her HUD (onEnter): a slow pulse,
    // then a flicker over the last 1.5 s that says the protection is running out.
    shield = engine::Sprite::create("shield.png");
    if (shield) {
        shield->setOpacity(0);
        addChild(shield, 2);
        // Pulses between 1.08 and 1.0 times its size, one second a round, until the view goes.
        shield->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(0.5f, 1.08f), engine::ScaleTo::create(0.5f, 1.0f)})));
        constexpr float kWarning = 1.5f;
        std::vector<engine::Action*> flicker;
        // Six pairs of fades at 1.5 / 12 = 0.125 s each fill the 1.5 s exactly. They start after 6
        // - 1.5 = 4.5 s and end at full opacity as the view is removed.
        for (int i = 0; i < 6; ++i) {
            flicker.push_back(engine::FadeTo::create(kWarning / 12, 60));
            flicker.push_back(engine::FadeTo::create(kWarning / 12, 255));
        }
        shield->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kDuration - kWarning), engine::Sequence::create(flicker)}));
    }

    // The delay leads, so the first streak comes 0.3 s after the start.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(kLineInterval), engine::CallFunc::create([this] { createLine(); })})));
    // The share is given up before the removal; the onExit that follows finds it gone and changes
    // nothing.
    runAction(engine::Sequence::create({engine::DelayTime::create(kDuration),
                                        engine::CallFunc::create([this] { endProtection(); }),
                                        engine::RemoveSelf::create(true)}));
}

void UltimateView::createLine() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    engine::Sprite* line = engine::Sprite::create("line.png");
    const float sx = engine::Random::real(1.0f, 1.5f);
    const float sy = engine::Random::real(1.0f, 1.5f);
    line->setScale(sx, sy);
    const float ch = line->getContentSize().height;
    line->setPosition(engine::Random::real(0.0f, screen.width), screen.height + ch / 2);
    addChild(line, 1);
    line->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kLineFall, engine::Vec2(line->getPositionX(), -ch / 2)),
         engine::RemoveSelf::create(true)}));
}

// With two views running the count is 2: the first to end leaves 1 and the flag stays true, the
// second leaves 0 and clears it. Without the holdsShare test, one view could give up the other's
// share.
void UltimateView::endProtection() {
    if (!holdsShare) return;
    holdsShare = false;
    if (running > 0) --running;
    GameData::ultimateEnable = running > 0;
}

void UltimateView::onEnter() {
    engine::Node::onEnter();
    if (!shield) return;
    HUD* hud = nullptr;
    // The view hangs below the status bar, so the search climbs the parents until it meets a HUD.
    for (engine::Node* n = getParent(); n && !hud; n = n->getParent()) hud = dynamic_cast<HUD*>(n);
    RedHood* girl = hud ? hud->getRedHood() : nullptr;
    if (!girl || !girl->getParent()) return;
    // A little above her middle: she stands low, and the shield stays on the screen.
    const engine::Vec2 at = girl->getParent()->convertToWorldSpace(girl->getPosition());
    // The girl and the shield have different parents, so her position goes through world space
    // into this view's own.
    shield->setPosition(convertToNodeSpace(engine::Vec2(at.x, at.y + 14)));
    shield->setOpacity(255);
}

void UltimateView::onExit() {
    engine::Node::onExit();
    endProtection();
}

// Covers a view destroyed without ever entering a scene: its share was taken in initOptions, and
// no onExit gives it back.
UltimateView::~UltimateView() {
    endProtection();
}
