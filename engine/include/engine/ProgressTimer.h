#pragma once
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

/// A bar progress timer over a sprite: shows the part of the sprite from the left (with the
/// default midpoint (0, 0) and change rate (1, 0)) up to the percentage, clamped to 0-100.
/// Its content size is the sprite's; anchor at the centre.
class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sprite);
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    /// Where the bar starts, as a fraction of the size ((0, 0): from the left/bottom).
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    /// Which axes the bar grows along ((1, 0): horizontally only).
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Sprite* getSprite() const { return sprite_.get(); }
    void draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    ProgressTimer() = default;

private:
    Ptr<Sprite> sprite_;
    float percent_ = 0;
    Vec2 midpoint_{0, 0};
    Vec2 rate_{1, 0};
};

}  // namespace engine
