#pragma once
// What a drawing backend implements, and the queue through which nodes hand it quads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

/// One vertex in design units (y up); u, v in 0..1 texture space (v down).
struct Vertex {
    float x, y;
    Color4B color;
    float u, v;
};

/// A quad of four vertices: top-left, bottom-left, top-right, bottom-right.
struct Quad {
    Vertex tl, bl, tr, br;
};

/// Text rendered by the backend into a texture.
enum class TextAlign { Left, Center, Right };

/// A picture file's pixels, decoded on any thread, waiting to become a texture on the
/// renderer's own (Renderer::textureFromPicture).
class DecodedPicture {
public:
    virtual ~DecodedPicture() = default;
    /// Its size in pixels (what it holds in memory while it waits).
    std::size_t pixels = 0;
};

/// A drawing backend: textures, text, batched quads, screenshots.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Readies decodePicture for other threads (called on the renderer's thread); false when
    /// this renderer decodes only where it makes the texture (then loadTexture does both).
    virtual bool startDecodingOffThread() { return false; }
    /// Decodes an image file; safe on any thread once startDecodingOffThread said yes. Null
    /// when it cannot be read.
    virtual std::unique_ptr<DecodedPicture> decodePicture(const std::string& path) const {
        (void)path;
        return nullptr;
    }
    /// The texture of a decoded picture (on the renderer's thread); null for none. path names
    /// the texture as loadTexture would.
    virtual Texture* textureFromPicture(std::unique_ptr<DecodedPicture> picture, const std::string& path) {
        (void)picture, (void)path;
        return nullptr;
    }
    /// Decodes an image file into a texture; null when it cannot be read, and null without
    /// decoding anything when its header claims a picture too large to decode (PngSize.h).
    /// Every texture a renderer returns is autoreleased (make<Texture>): keep it in a Ptr.
    virtual Texture* loadTexture(const std::string& path) = 0;
    /// Several image files at once, in the order given (null where one cannot be read). A
    /// backend may decode them side by side; this one decodes them one after another.
    virtual std::vector<Ptr<Texture>> loadTextures(const std::vector<std::string>& paths) {
        std::vector<Ptr<Texture>> out;
        out.reserve(paths.size());
        for (const std::string& path : paths) out.emplace_back(loadTexture(path));
        return out;
    }
    /// A texture from tightly packed RGBA8 pixels, top row first.
    virtual Texture* createTexture(int width, int height, const std::uint8_t* rgba) = 0;
    /// Decodes an encoded image (PNG and the like) held in memory; name labels it in logs.
    /// Null when it cannot be decoded or the backend cannot decode images.
    virtual Texture* loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                           const std::string& name) {
        (void)bytes, (void)size, (void)name;
        return nullptr;
    }
    /// Renders text into a texture (null for an empty string or a missing font).
    /// lineWidth 0: no wrapping.
    virtual Texture* renderText(const std::string& fontPath, float size, const std::string& text,
                                TextAlign align, float lineWidth) = 0;
    virtual void beginFrame(Color4B clear) = 0;
    /// Draws quads that share one texture (may be null: untextured) and one blend mode.
    virtual void drawQuads(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count) = 0;
    virtual void endFrame() = 0;
    /// Writes the last drawn frame as a PNG; false on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
    /// Draw calls (drawQuads) made in the last frame.
    virtual std::size_t drawCallsLastFrame() const = 0;
    /// A frame went by in which nothing on screen changed, so nothing was drawn: a moment for
    /// work that can wait (decoding pictures ahead, say).
    virtual void idleFrame() {}
    /// The frame just drawn was the first of another scene: the one before is no longer shown
    /// (though it may live on until a fade ends), so what only it drew may let go of its pixels.
    virtual void shownSceneChanged() {}
};

/// Collected per frame from the scene graph, sorted by global z-order (stable), then handed
/// to the renderer with consecutive quads of the same texture and blend mode batched into
/// one drawQuads call.
class RenderQueue {
public:
    void add(Texture* texture, BlendMode blend, const Quad& quad, float globalZ);
    /// Adds a quad to be filled in by the caller, in place.
    Quad& emplace(Texture* texture, BlendMode blend, float globalZ);
    void clear();
    std::size_t quadCount() const { return entries_.size(); }
    /// Sorts and submits, then empties the queue; returns the number of draw calls made.
    std::size_t flush(Renderer& renderer);
    /// Submits as flush does but keeps the quads, as they were added (to compare the next
    /// frame's with).
    std::size_t submit(Renderer& renderer);
    void swap(RenderQueue& other) noexcept;
    /// Whether both hold the same quads of the same textures in the same order: the same
    /// picture (before flushing).
    bool sameAs(const RenderQueue& other) const;

private:
    struct Entry {
        Texture* texture;
        std::uint64_t serial;  ///< the texture's, 0 for none
        BlendMode blend;
        float globalZ;
        std::uint32_t order;  ///< index of its quad in quads_
    };
    std::vector<Entry> entries_;
    std::vector<Quad> quads_;
    std::vector<Entry> sorted_;  ///< the entries in drawing order, when global z-orders differ
    std::vector<Quad> batch_;    ///< a batch gathered after sorting
    bool mixedZ_ = false;        ///< some entry's global z differs from the first one's
};

}  // namespace engine
