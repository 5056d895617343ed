#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

/// A textured quad showing one sprite frame. Anchor at the centre; content size is the
/// frame's original size. A sprite whose picture is missing shows nothing (size 0 x 0).
class Sprite : public Node {
public:
    /// An empty sprite (no picture).
    static Sprite* create();
    /// From an image file resolved through the search folders. Missing file: an empty
    /// sprite and one log line naming it.
    static Sprite* create(const std::string& file);
    /// From a frame of the sprite-frame cache. Missing frame: an empty sprite, logged.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    /// Each returns false (leaving an empty sprite) when the picture cannot be found.
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    /// Shows another frame; the content size becomes that frame's original size.
    void setSpriteFrame(SpriteFrame* frame);
    /// By cache name; a missing name keeps the current frame (logged).
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture* getTexture() const;
    void setBlendMode(BlendMode m) { blend_ = m; }
    BlendMode getBlendMode() const { return blend_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }

    void draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Sprite();

private:
    void buildQuad();

    Ptr<SpriteFrame> frame_;
    BlendMode blend_ = BlendMode::Normal;
    bool flipX_ = false, flipY_ = false;
    /// The frame's quad in node space with its texture coordinates (colours unset), rebuilt
    /// when the frame or a flip changes.
    Quad localQuad_{};
    bool quadDirty_ = true;
    bool builtFlipX_ = false, builtFlipY_ = false;
};

}  // namespace engine
