#include <algorithm>

#include "core/Seconds.h"
#include "engine/Action.h"
#include "engine/Sprite.h"

namespace engine {

namespace {

double durationOf(const Animation* a) {
    return a ? toSeconds(a->delayPerFrame()) * static_cast<double>(a->frames().size()) * a->loops() : 0.0;
}

}  // namespace

Animate::Animate(Animation* a) : IntervalAction(durationOf(a)), animation_(a) {}

Animate* Animate::create(Animation* animation) {
    return animation ? make<Animate>(animation) : nullptr;
}

Action* Animate::clone() const {
    return make<Animate>(animation_.get());
}

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    lastIndex_ = -1;
}

void Animate::update(float t) {
    if (!sprite_ || !target_) return;
    const auto& frames = animation_->frames();
    if (frames.empty()) return;
    const std::size_t n = frames.size();
    const std::size_t total = n * animation_->loops();
    // Frame k shows from k x delay on; the small bias keeps a frame that starts exactly on a
    // step from waiting one step for float rounding. The last frame stays at the end.
    std::size_t k = total - 1;
    if (t < 1.0f) k = std::min(total - 1, static_cast<std::size_t>(t * static_cast<float>(total) + 1e-4f));
    const int index = static_cast<int>(k % n);
    if (index == lastIndex_) return;
    lastIndex_ = index;
    sprite_->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
}

}  // namespace engine
