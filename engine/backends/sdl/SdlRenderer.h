#pragma once
// The engine's renderer on an SDL_Renderer: textures from image files and pixels, text through
// SDL_ttf, one SDL_RenderGeometry call per batch, the design area stretched exactly over the
// output (a scale per axis, y flipped: design y points up, SDL's down). On SDL's software
// renderer (off-screen, or a window without acceleration) batches are laid out by
// SoftwareGeometry, which steers around that renderer's faults, large pictures drawn scaled
// the same way frame after frame come from ScaledCopyCache, and small glowing (additive)
// pictures drawn turned, particles, from TurnedCopyCache; OutputBlender blends a dimming veil
// and adds those particles straight into the output.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "OutputBlender.h"
#include "ScaledCopyCache.h"
#include "SoftwareGeometry.h"
#include "TurnedCopyCache.h"
#include "engine/Renderer.h"

namespace engine::sdl {

class SdlRenderer : public Renderer {
public:
    /// Takes ownership of renderer (and of surface, the off-screen target, when given).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// A software renderer drawing into an off-screen surface of width x height pixels; needs
    /// no video subsystem and no display. Null (logged) when it cannot be made.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);

    /// Whether pictures may be decoded on other threads here (a page built without threads
    /// cannot start one). Call after IMG_Init.
    static bool decodesOffThread();
    /// Decodes a picture file on any thread, into the layout textures are made from fastest
    /// (ARGB8888), before any renderer exists; null when it cannot be read.
    static std::unique_ptr<DecodedPicture> decodeFile(const std::string& path);

    Texture* loadTexture(const std::string& path) override;
    bool startDecodingOffThread() override;
    std::unique_ptr<DecodedPicture> decodePicture(const std::string& path) const override;
    Texture* textureFromPicture(std::unique_ptr<DecodedPicture> picture, const std::string& path) override;
    /// The files are decoded on a few helper threads at once; the textures are made here.
    std::vector<Ptr<Texture>> loadTextures(const std::vector<std::string>& paths) override;
    Texture* createTexture(int width, int height, const std::uint8_t* rgba) override;
    Texture* loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                   const std::string& name) override;
    Texture* renderText(const std::string& fontPath, float size, const std::string& text, TextAlign align,
                        float lineWidth) override;
    void beginFrame(Color4B clear) override;
    void drawQuads(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count) override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path) override;
    std::size_t drawCallsLastFrame() const override { return lastCalls_; }

    /// Shows the frame drawn since the last present (windowed); false when none was drawn.
    bool present();
    /// The SDL texture behind an engine texture made by this renderer, else null.
    SDL_Texture* sdlTexture(const Texture* texture) const;
    SDL_Renderer* sdl() const { return renderer_; }
    /// Output size in pixels.
    std::pair<int, int> outputSize() const;
    /// Times a texture's blend mode, colour or opacity was changed for drawing, since made:
    /// each is set only when it differs from what SDL already holds.
    std::size_t textureStateChanges() const { return stateChanges_; }
    /// Draw states used once behind the splash (one a frame from the second on) so play never
    /// waits for their first use: none on the software renderer.
    std::size_t warmedDrawStates() const { return warmedStates_; }
    /// A still frame: the next draw state is warmed up.
    void idleFrame() override;
    /// Rectangles of one colour blended over the output here rather than by SDL, since made.
    std::size_t ownBlends() const { return ownBlends_; }
    /// Turned particle copies added to the output here rather than by SDL, since made.
    std::size_t ownAdds() const { return ownAdds_; }
    /// Triangles of additive quads filled here rather than by SDL, since made.
    std::size_t ownFills() const { return ownFills_; }
    /// Sprites' scaled copies blended here rather than by SDL, since made.
    std::size_t ownCopies() const { return ownCopies_; }
    /// Off: veils and particles are drawn by SDL as well (what drawing them here must match;
    /// for tests and benchmarks). On by default.
    void setOwnDrawing(bool on) { ownDrawing_ = on; }
    /// What the frame begun last drew into the output itself, in order, each as SDL would
    /// have drawn it: a veil (the scaled copy SDL would have blended, and where), a turned
    /// particle copy (its picture, colour, scaling and place, added), a filled triangle (the
    /// texture, its three corners, added), or a sprite's scaled copy (the texture, its texels,
    /// colour and place, blended). Each was drawn right after the SDL_RenderFlush
    /// numbered flush (from 1) of those the renderer made in that frame.
    struct OwnDrawing {
        enum class Kind { Veil, Add, Fill, Copy } kind;
        std::size_t flush;
        SDL_Texture* texture = nullptr;  ///< veil: the copy; fill, copy: the texture
        SDL_Rect source{};               ///< copy: its texels
        SDL_Rect at{};                   ///< veil
        SDL_Surface* picture = nullptr;  ///< add: owned by the renderer
        SDL_FRect atF{};                 ///< add, copy
        SDL_Color colour{};              ///< add, copy
        SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
        SDL_Vertex triangle[3]{};  ///< fill
    };
    const std::vector<OwnDrawing>& ownDrawingsLastFrame() const { return ownDrawingsLastFrame_; }

private:
    struct Slot;
    struct Registry {
        std::unordered_set<Slot*> live;
        /// The software renderer's scaled copies, told of textures that go (null once gone).
        ScaledCopyCache* copies = nullptr;
        TurnedCopyCache* turned = nullptr;
    };
    struct Slot {
        SDL_Texture* texture;
        std::shared_ptr<Registry> registry;
    };
    static void destroySlot(void* slot);
    Texture* wrap(SDL_Texture* texture, const std::string& path);
    /// A texture of the decoded picture (freed here) in the layout this renderer draws fastest.
    SDL_Texture* textureFrom(SDL_Surface* decoded);
    TTF_Font* font(const std::string& path, int size);
    void setBlend(SDL_Texture* texture, SDL_BlendMode blend);
    SDL_Surface* directTarget();
    bool blendOver(const SDL_Rect& at, Uint32 argb);
    /// Where SDL's copy of a picture lands in the output (see placement).
    struct Placement {
        enum class Kind { Unseen, BySdl, Here } kind = Kind::Unseen;
        SDL_Rect at{};
        SDL_Rect clip{};
    };
    Placement placement(const SDL_Surface* target, const SDL_FRect& at, int width, int height) const;
    bool addOver(const TurnedCopyCache::Copy& copy);
    bool blendCopyOver(SDL_Texture* texture, const SoftwareGeometry::Copy& c);
    void fillOver(SDL_Texture* texture, const SDL_Surface* texels, const SDL_Vertex (&corners)[4]);
    void warmNext();
    std::optional<SoftwareGeometry::Copy> uprightCopy(const Quad& q) const;

    struct FreePixels {
        void operator()(void* p) const { std::free(p); }
    };
    using PixelBuffer = std::unique_ptr<void, FreePixels>;

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    /// The off-screen surface's pixels (it does not own them); freed after it.
    PixelBuffer offscreenPixels_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
    /// Each font file's bytes, read once: its sizes are opened from them (they outlive fonts_).
    std::map<std::string, std::vector<char>> fontFiles_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::unordered_set<std::string> missingFonts_;
    bool ttf_ = false;
    bool software_ = false;
    SoftwareGeometry softwareGeometry_, ownGeometry_;
    std::unique_ptr<ScaledCopyCache> scaledCopies_;
    std::unique_ptr<TurnedCopyCache> turnedCopies_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    float scaleX_ = 1, scaleY_ = 1, designHeight_ = 0;
    int outputWidth_ = 0, outputHeight_ = 0;
    OutputBlender blender_;
    std::size_t calls_ = 0, lastCalls_ = 0, stateChanges_ = 0, ownBlends_ = 0, ownAdds_ = 0, ownFills_ = 0,
                ownCopies_ = 0, warmedStates_ = 0;
    int framesBegun_ = 0, warmStep_ = 0;
    bool warmDone_ = false;
    double warmMs_ = 0, warmLongestMs_ = 0;
    std::vector<SDL_Texture*> warmTextures_;
    std::vector<OwnDrawing> ownDrawingsLastFrame_;
    std::size_t flushesThisFrame_ = 0;
    bool ownDrawing_ = true;
    bool framePending_ = false;
};

}  // namespace engine::sdl
