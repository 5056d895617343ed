/*
 * Prepares an invisible sprite with its frames, then show() reveals it and runs the frame
 * animation in parallel with a timed exit. The exit branch ends by removing the view from its
 * parent, so each countdown needs a newly created view.
 */
#include "hud/CountdownView.h"

#include <string>
#include <vector>

#include <engine/Runtime.h>
#include <engine/SpriteFrameCache.h>

#include "services/LanterraAudioPlayer.h"

CountdownView* CountdownView::create(engine::Node* layer) {
    auto* self = engine::make<CountdownView>();
    if (!self->initWithSpriteFrameName("go_1.png")) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 11);
    return self;
}

void CountdownView::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    setPosition(0.5f * screen.width, 0.55f * screen.height);
    auto& cache = engine::SpriteFrameCache::instance();
    // A missing frame is skipped, which shortens the count instead of storing a null.
    for (int i = 1; i <= 4; ++i)
        if (engine::SpriteFrame* frame = cache.getSpriteFrameByName("go_" + std::to_string(i) + ".png"))
            frames.pushBack(frame);
}

void CountdownView::show() {
    setScale(1.5f);
    setOpacity(255);
    const std::vector<engine::SpriteFrame*> list(frames.begin(), frames.end());
    // Four frames would last 3.52 s, but removal comes at 3.25 s. The fourth appears at 2.64 s,
    // holds until 3 s, then zooms from 1.5 to 2.5 while fading.
    runAction(engine::Spawn::create({
        engine::Animate::create(engine::Animation::create(list, kFrameTime, 1)),
        engine::Sequence::create(
            {engine::DelayTime::create(kHold),
             engine::Spawn::create({engine::ScaleTo::create(kOut, 2.5f), engine::FadeTo::create(kOut, 0)}),
             engine::RemoveSelf::create(true)}),
    }));
    LanterraAudioPlayer::getInstance()->playCountdown();
}
