#pragma once
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

/// A named picture inside a texture (a sheet frame, or a whole image).
class SpriteFrame : public Ref {
public:
    /// rect: where the frame sits in the texture, in texture pixels, origin top left, as the
    /// picture is meant to be seen (unrotated). rotated: stored turned 90 degrees clockwise
    /// (so it occupies h x w in the texture). offset: centre of the trimmed picture minus
    /// centre of the original, y up. originalSize: untrimmed size = the sprite's content size.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                               Size originalSize);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    SpriteFrame() = default;

private:
    Ptr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
