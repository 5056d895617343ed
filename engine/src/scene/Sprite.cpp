#include "engine/Sprite.h"

#include <utility>

#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite* Sprite::create() {
    Sprite* sprite = make<Sprite>();
    sprite->init();
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = make<Sprite>();
    sprite->initWithFile(file);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    Sprite* sprite = make<Sprite>();
    sprite->initWithSpriteFrameName(name);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = make<Sprite>();
    sprite->initWithSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = make<Sprite>();
    sprite->initWithTexture(texture);
    return sprite;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// The caches log a missing file or frame (once per name); a sprite only stays empty.
bool Sprite::initWithFile(const std::string& file) {
    Sprite::init();
    return initWithTexture(TextureCache::instance().addImage(file));
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    Sprite::init();
    return initWithSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    Sprite::init();
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    Sprite::init();
    if (!texture) return false;
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    setSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, w, h), false, Vec2(), Size(w, h)));
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || frame == frame_.get()) return;
    frame_ = frame;
    quadDirty_ = true;
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

Texture* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

void Sprite::buildQuad() {
    quadDirty_ = false;
    builtFlipX_ = flipX_;
    builtFlipY_ = flipY_;
    const SpriteFrame& f = *frame_;
    const Texture* texture = f.getTexture();
    const Rect& r = f.getRect();
    const Size original = f.getOriginalSize();
    const Vec2 offset = f.getOffset();

    // The trimmed picture sits in the content box with its centre moved by the offset.
    float left = original.width / 2 + offset.x - r.size.width / 2;
    float bottom = original.height / 2 + offset.y - r.size.height / 2;
    if (flipX_) left = original.width - left - r.size.width;
    if (flipY_) bottom = original.height - bottom - r.size.height;
    const float right = left + r.size.width, top = bottom + r.size.height;

    const float tw = texture && texture->width() > 0 ? static_cast<float>(texture->width()) : 1.0f;
    const float th = texture && texture->height() > 0 ? static_cast<float>(texture->height()) : 1.0f;
    // Texture coordinates of the picture's corners as it is meant to be seen.
    struct UV {
        float u, v;
    };
    UV tl, bl, tr, br;
    if (!f.isRotated()) {
        const float u0 = r.minX() / tw, u1 = r.maxX() / tw;
        const float v0 = r.minY() / th, v1 = r.maxY() / th;
        tl = {u0, v0};
        bl = {u0, v1};
        tr = {u1, v0};
        br = {u1, v1};
    } else {
        // Stored turned a quarter clockwise: the picture's left edge is the stored top row,
        // so its top-left corner is the stored top-right one.
        const float u0 = r.minX() / tw, u1 = (r.minX() + r.size.height) / tw;
        const float v0 = r.minY() / th, v1 = (r.minY() + r.size.width) / th;
        tl = {u1, v0};
        tr = {u1, v1};
        bl = {u0, v0};
        br = {u0, v1};
    }
    if (flipX_) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (flipY_) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    localQuad_.tl = {left, top, {}, tl.u, tl.v};
    localQuad_.bl = {left, bottom, {}, bl.u, bl.v};
    localQuad_.tr = {right, top, {}, tr.u, tr.v};
    localQuad_.br = {right, bottom, {}, br.u, br.v};
}

void Sprite::draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) {
    Texture* texture = getTexture();
    // A fully transparent quad leaves every pixel as it was, whatever the blend mode. The game
    // keeps full-screen flashes and masks at opacity 0 between uses: drawing them anyway costs
    // a software renderer a whole screen of blending each frame.
    if (!texture || opacity == 0) return;
    if (quadDirty_ || flipX_ != builtFlipX_ || flipY_ != builtFlipY_) buildQuad();
    const Color3B& c = getColor();
    const Color4B color{c.r, c.g, c.b, opacity};
    Quad& q = queue.emplace(texture, blend_, getGlobalZOrder());
    const auto place = [&world, color](Vertex& out, const Vertex& in) {
        out = {world.a * in.x + world.c * in.y + world.tx, world.b * in.x + world.d * in.y + world.ty, color,
               in.u, in.v};
    };
    place(q.tl, localQuad_.tl);
    place(q.bl, localQuad_.bl);
    place(q.tr, localQuad_.tr);
    place(q.br, localQuad_.br);
}

}  // namespace engine
