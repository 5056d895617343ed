#pragma once
// A renderer in front of another one that decodes a picture file only when it is first drawn.
// Until then its texture has the size the PNG header gives, which is all layout needs: a
// headless run sizes every sprite without decoding a picture, and a screenshot decodes just
// what it shows. Files that are not PNG are decoded at once by the renderer behind. A picture
// that turns out damaged when it is drawn shows nothing and makes no draw call (logged once). Everything else
// is handed straight to the renderer behind, which must outlive this one's frames.

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/Renderer.h"

namespace engine {

class DeferredDecodeRenderer : public Renderer {
public:
    explicit DeferredDecodeRenderer(Renderer& inner);
    ~DeferredDecodeRenderer() override;
    DeferredDecodeRenderer(const DeferredDecodeRenderer&) = delete;
    DeferredDecodeRenderer& operator=(const DeferredDecodeRenderer&) = delete;

    Texture* loadTexture(const std::string& path) override;
    Texture* createTexture(int width, int height, const std::uint8_t* rgba) override;
    Texture* loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                   const std::string& name) override;
    Texture* renderText(const std::string& fontPath, float size, const std::string& text, TextAlign align,
                        float lineWidth) override;
    void beginFrame(Color4B clear) override;
    void drawQuads(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count) override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path) override;
    std::size_t drawCallsLastFrame() const override;

    /// Pictures decoded so far (each at most once).
    std::size_t decodedCount() const { return decoded_; }

private:
    struct Slot;
    struct Registry {
        std::unordered_set<Slot*> live;
    };
    static void destroySlot(void* slot);

    Renderer& inner_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
    std::size_t decoded_ = 0;
};

}  // namespace engine
