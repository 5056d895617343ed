#pragma once
// A renderer in front of another one that decodes a picture file only when it is first drawn.
// Until then its texture has the size the PNG header gives, which is all layout needs: a
// headless run sizes every sprite without decoding a picture, and a screenshot decodes just
// what it shows. With decoding ahead on (a window), each frame's end also decodes the oldest
// picture not drawn yet, so start-up loads every sheet without waiting for one and the
// pictures are ready a few frames later, before a level needs them. The very first frame, whose
// pictures are all new, is held back to its end: its draws are kept in order, its pictures are
// decoded together (side by side where the renderer behind can) and the frame is then drawn as
// it was asked for. Where the renderer behind can decode on another thread, decoding ahead is
// done on a helper thread, one picture at a time, and a frame's end only makes the texture of
// a picture the helper has finished: a large picture (a level's background) costs no frame its
// whole decoding. Later frames decode a new picture where it is drawn (decoding several side
// by side holds more memory at once, and those frames are not waited for at start-up). Files that are not PNG
// are decoded at once by the renderer behind. A picture that turns out damaged when it is drawn shows nothing
// and makes no draw call (logged once). Everything else is handed straight to the renderer behind, which must
// outlive this one's frames. When another scene is shown, the pictures larger than a sheet the one before
// drew and the new one's first frame does not let go of their pixels at once (a scene faded out lives on,
// unseen, until the fade ends, and its pictures with it): drawn again, they are decoded again.
// A scene about to be shown (the first one, or one a fade brings in) is announced with the
// pictures it draws (willShow): those go to the front of the helper's queue, and a second helper
// thread takes them too, so the scene's first frame finds them decoded. The renderer behind may
// come later than this one (a window opened after the first scene is built): pictures are then
// decoded ahead with a decoder of their own, before the renderer behind exists. In the first
// frame, what a later opaque picture covers whole (a backdrop under a splash) is neither waited
// for nor drawn: it is never seen.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class DeferredDecodeRenderer : public Renderer {
public:
    /// Decodes a picture file on any thread (null when it cannot be read).
    using PictureDecoder = std::function<std::unique_ptr<DecodedPicture>(const std::string& path)>;

    explicit DeferredDecodeRenderer(Renderer& inner);
    /// The renderer behind comes later: openInner makes it the first time something needs it
    /// (a frame, a text, a picture made from pixels) or open() is called, and returns null when
    /// it cannot (then nothing is drawn or made). Until then pictures are sized from their
    /// headers and, with decoding ahead on, decoded ahead by decode on helper threads.
    DeferredDecodeRenderer(std::function<Renderer*()> openInner, PictureDecoder decode);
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
    /// Decodes ahead as a frame's end does (and tells the renderer behind of the still frame).
    void idleFrame() override;
    /// Lets go of the decoded pictures larger than a sheet drawn before and not in the frame
    /// just drawn.
    void shownSceneChanged() override;
    /// The pictures of a scene about to be shown are decoded next, before any other waiting
    /// picture, on up to two helper threads (decoding ahead on, and off-thread decoding).
    void willShow(const std::vector<Texture*>& textures) override;
    /// Makes the renderer behind now if it is not there yet; false when it cannot be made.
    bool open();
    /// Pictures up to this many texels (sprite sheets, 512 x 512 and less) stay decoded when
    /// the scene changes: the next scene soon draws them, and decoding one in play would cost
    /// a frame. Larger ones are a scene's backdrops and boards.
    static constexpr long kSheetTexels = 512 * 512;
    /// Decoded pictures this large (texels) or larger are the ones whose textures take time to
    /// make: at most one is made at a frame's end, and at most two wait for theirs.
    static constexpr std::size_t kLargePixels = 256 * 256;

    /// Pictures decoded so far (once each, and again after being let go), and the time that took
    /// on the renderer's thread.
    std::size_t decodedCount() const { return decoded_; }
    double decodeSeconds() const { return decodeSeconds_; }
    /// Pictures of those decoded on the helper thread.
    std::size_t decodedOffThread() const { return decodedOffThread_; }
    /// Decodes one waiting picture at the end of every frame.
    void setDecodeAhead(bool on) { decodeAhead_ = on; }

private:
    struct Slot;
    struct Registry {
        std::unordered_set<Slot*> live;
    };
    /// A draw kept back until the frame's end.
    struct HeldDraw {
        Ptr<Texture> texture;
        BlendMode blend;
        std::size_t first, count;  ///< in heldQuads_
    };
    /// The helper thread decoding ahead, in the order the pictures were loaded, keeping at
    /// most a couple of decoded pictures waiting for their textures.
    struct Job {
        Slot* slot;
        std::uint64_t id;  ///< the slot's: a slot made later at the same address has another
        std::string path;
        std::unique_ptr<DecodedPicture> picture;
        /// A picture of a scene about to be shown: ahead of the others, and any helper takes it.
        bool soon = false;
    };
    /// The first thread takes any job; the second only those of a scene about to be shown.
    struct Helper {
        std::vector<std::thread> threads;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Job> jobs;
        std::vector<Job> done;
        std::vector<Slot*> busyWith;
        bool stop = false;
    };
    static void destroySlot(void* slot);
    /// The renderer behind, made now if it comes later; null when there is none.
    Renderer* behind();
    /// Whether pictures may be decoded on the helper threads (asks the renderer behind once).
    bool decodesOffThread();
    void startHelper();
    static void helperLoop(Helper& helper, const PictureDecoder& decode, bool soonOnly);
    /// What a frame's end does for decoding ahead (making the textures the helpers have
    /// finished, if asked to).
    void decodeAheadStep(bool makeTextures);
    /// Hands the waiting pictures to the helper, or (without one) decodes the next here.
    void decodeAhead();
    /// Makes the textures of the pictures the helper has decoded.
    void takeFromHelper();
    /// The slot's picture from the helper when it has it or is decoding it (waiting for it);
    /// a job not started is taken back. False when the helper never had it.
    bool takeFromHelper(Slot* slot);
    void install(Job& job);
    void decode(Slot& slot);
    /// Decodes the slots together; each is tried once.
    void decode(const std::vector<Slot*>& slots);
    void drawDecoded(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count);
    /// Which of the held draws a later opaque picture covers whole.
    std::vector<bool> hiddenHeldDraws() const;

    Renderer* inner_ = nullptr;
    std::function<Renderer*()> openInner_;
    PictureDecoder decode_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
    /// Pictures in the order they were loaded, for decoding ahead; gone or decoded ones are
    /// skipped when reached.
    std::vector<Slot*> waiting_;
    std::size_t nextWaiting_ = 0;
    /// This frame's draws since the first one of a picture not decoded yet, and those pictures.
    std::vector<HeldDraw> held_;
    std::vector<Quad> heldQuads_;
    std::vector<Slot*> toDecode_;
    /// Between beginFrame and endFrame; draws outside a frame are made at once.
    bool inFrame_ = false;
    bool firstFrame_ = true;
    /// Frames begun so far: when each picture was last drawn.
    std::uint64_t frame_ = 0;
    std::size_t decoded_ = 0;
    double decodeSeconds_ = 0;
    bool decodeAhead_ = false;
    std::size_t decodedOffThread_ = 0;
    std::uint64_t nextId_ = 1;
    /// Whether the renderer behind decodes on other threads (asked the first time it matters).
    bool offThread_ = false, offThreadAsked_ = false;
    std::unique_ptr<Helper> helper_;
};

}  // namespace engine
