/*
 * Builds a sprite frame: a rectangle of a texture, with the offset and original size that Sprite
 * needs to place it.
 */
#include "engine/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    SpriteFrame* frame = make<SpriteFrame>();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return frame;
}

}  // namespace engine
