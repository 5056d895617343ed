/*
 * Builds an Animation from a list of frames, a delay and a loop count.
 */
#include "engine/Action.h"
#include "engine/SpriteFrame.h"

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    Animation* animation = make<Animation>();
    for (SpriteFrame* f : frames) animation->frames_.pushBack(f);
    animation->delay_ = delayPerFrame > 0 ? delayPerFrame : 0;
    // At least 1, because Animate::update takes frames times loops minus 1, unsigned.
    animation->loops_ = loops > 0 ? loops : 1;
    return animation;
}

}  // namespace engine
