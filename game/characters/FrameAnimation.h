#pragma once
// Builds the frame animation the states play from a character's frame list.

#include <vector>

#include <engine/Action.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrame.h>
#include <engine/SpriteFrameCache.h>

/// One pass over frames at delay seconds a frame; null when there is no frame to show.
inline engine::Animate* makeFrameAnimation(const engine::RefVector<engine::SpriteFrame>& frames,
                                           float delay) {
    if (frames.empty()) return nullptr;
    const std::vector<engine::SpriteFrame*> list(frames.begin(), frames.end());
    return engine::Animate::create(engine::Animation::create(list, delay, 1));
}

/// Plays the frames once; the last one stays.
inline void playOnce(engine::Sprite* sprite, const engine::RefVector<engine::SpriteFrame>& frames,
                     float delay) {
    if (engine::Animate* animate = makeFrameAnimation(frames, delay)) sprite->runAction(animate);
}

/// Plays the frames again and again.
inline void playForever(engine::Sprite* sprite, const engine::RefVector<engine::SpriteFrame>& frames,
                        float delay) {
    if (engine::Animate* animate = makeFrameAnimation(frames, delay))
        sprite->runAction(engine::RepeatForever::create(animate));
}

/// Shows a still frame of the sprite-frame cache (a missing name keeps the current frame).
inline void showFrame(engine::Sprite* sprite, const char* name) {
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(name))
        sprite->setSpriteFrame(frame);
}
