#include "hud/UltimateView.h"

#include <engine/Random.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"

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

    runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(kLineInterval), engine::CallFunc::create([this] { createLine(); })})));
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

void UltimateView::endProtection() {
    if (!holdsShare) return;
    holdsShare = false;
    if (running > 0) --running;
    GameData::ultimateEnable = running > 0;
}

void UltimateView::onExit() {
    engine::Node::onExit();
    endProtection();
}

UltimateView::~UltimateView() {
    endProtection();
}
