#include "render/DeferredDecodeRenderer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/Log.h"
#include "render/PngSize.h"

namespace engine {
namespace {

struct Box {
    float x0, y0, x1, y1;
};

Box boxOf(const Quad& q) {
    return {std::min({q.tl.x, q.bl.x, q.tr.x, q.br.x}), std::min({q.tl.y, q.bl.y, q.tr.y, q.br.y}),
            std::max({q.tl.x, q.bl.x, q.tr.x, q.br.x}), std::max({q.tl.y, q.bl.y, q.tr.y, q.br.y})};
}

// An upright rectangle at full opacity at every corner: of an opaque picture, it hides what
// lies wholly under it.
bool solidRectangle(const Quad& q) {
    return q.tl.x == q.bl.x && q.tr.x == q.br.x && q.tl.y == q.tr.y && q.bl.y == q.br.y &&
           q.tl.color.a == 255 && q.bl.color.a == 255 && q.tr.color.a == 255 && q.br.color.a == 255;
}

bool inside(const Box& a, const Box& b) {
    return a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1;
}

}  // namespace

/// What a deferred texture carries: its file and, once drawn, the decoded texture.
struct DeferredDecodeRenderer::Slot {
    std::string path;
    Ptr<Texture> decoded;
    bool tried = false;
    /// Let go after its scene went: decoded again only where drawn, not ahead.
    bool released = false;
    /// The frame it was last drawn in (0: never).
    std::uint64_t drawnFrame = 0;
    /// The renderer's registry; it outlives the renderer while textures remain.
    std::shared_ptr<Registry> registry;
    std::uint64_t id = 0;
    bool withHelper = false;
    /// Decoded on a helper thread and found opaque everywhere.
    bool opaque = false;
};

DeferredDecodeRenderer::DeferredDecodeRenderer(Renderer& inner) : inner_(&inner) {}

DeferredDecodeRenderer::DeferredDecodeRenderer(std::function<Renderer*()> openInner, PictureDecoder decode)
    : openInner_(std::move(openInner)), decode_(std::move(decode)) {
    offThreadAsked_ = true;
    offThread_ = static_cast<bool>(decode_);
}

// Textures may outlive this renderer (a cache torn down late): they keep their slots but
// give their decoded pictures back now, while the renderer behind still exists.
DeferredDecodeRenderer::~DeferredDecodeRenderer() {
    if (helper_) {
        {
            std::lock_guard lock(helper_->mutex);
            helper_->stop = true;
        }
        helper_->changed.notify_all();
        for (std::thread& thread : helper_->threads) thread.join();
        helper_.reset();
    }
    for (Slot* slot : registry_->live) slot->decoded.reset();
    registry_->live.clear();
}

Renderer* DeferredDecodeRenderer::behind() {
    // Tried once: a renderer that could not be made is not asked for again every frame.
    if (!inner_ && openInner_) inner_ = std::exchange(openInner_, nullptr)();
    return inner_;
}

bool DeferredDecodeRenderer::open() {
    return behind() != nullptr;
}

void DeferredDecodeRenderer::destroySlot(void* p) {
    std::unique_ptr<Slot> slot(static_cast<Slot*>(p));
    slot->registry->live.erase(slot.get());
}

Texture* DeferredDecodeRenderer::loadTexture(const std::string& path) {
    const std::optional<Size> size = pngSize(path);
    if (!size) {
        Renderer* inner = behind();
        return inner ? inner->loadTexture(path) : nullptr;
    }
    if (isTooLargeToDecode(*size)) return nullptr;  // the caller names it
    auto slot = std::make_unique<Slot>(Slot{path, {}, false, false, 0, registry_, nextId_++, false});
    registry_->live.insert(slot.get());
    waiting_.push_back(slot.get());
    return make<Texture>(static_cast<int>(size->width), static_cast<int>(size->height), path, slot.release(),
                         &DeferredDecodeRenderer::destroySlot);
}

Texture* DeferredDecodeRenderer::createTexture(int width, int height, const std::uint8_t* rgba) {
    Renderer* inner = behind();
    return inner ? inner->createTexture(width, height, rgba) : nullptr;
}

Texture* DeferredDecodeRenderer::loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                                       const std::string& name) {
    Renderer* inner = behind();
    return inner ? inner->loadTextureFromMemory(bytes, size, name) : nullptr;
}

Texture* DeferredDecodeRenderer::renderText(const std::string& fontPath, float size, const std::string& text,
                                            TextAlign align, float lineWidth) {
    Renderer* inner = behind();
    return inner ? inner->renderText(fontPath, size, text, align, lineWidth) : nullptr;
}

void DeferredDecodeRenderer::beginFrame(Color4B clear) {
    // A frame never ended leaves nothing behind for this one.
    held_.clear();
    heldQuads_.clear();
    toDecode_.clear();
    inFrame_ = true;
    ++frame_;
    if (Renderer* inner = behind()) inner->beginFrame(clear);
}

void DeferredDecodeRenderer::drawQuads(Texture* texture, BlendMode blend, const Quad* quads,
                                       std::size_t count) {
    auto* slot = texture ? static_cast<Slot*>(texture->handle()) : nullptr;
    const bool deferred = slot && registry_->live.count(slot);
    if (inFrame_ && firstFrame_ && deferred && !slot->tried &&
        std::find(toDecode_.begin(), toDecode_.end(), slot) == toDecode_.end())
        toDecode_.push_back(slot);
    if (!inFrame_ || toDecode_.empty()) return drawDecoded(texture, blend, quads, count);
    // Held back, in order, with everything after it this frame.
    held_.push_back({Ptr<Texture>(texture), blend, heldQuads_.size(), count});
    heldQuads_.insert(heldQuads_.end(), quads, quads + count);
}

void DeferredDecodeRenderer::drawDecoded(Texture* texture, BlendMode blend, const Quad* quads,
                                         std::size_t count) {
    auto* slot = texture ? static_cast<Slot*>(texture->handle()) : nullptr;
    if (!inner_) return;
    if (!slot || !registry_->live.count(slot)) return inner_->drawQuads(texture, blend, quads, count);
    decode(*slot);
    slot->drawnFrame = frame_;
    if (slot->decoded) inner_->drawQuads(slot->decoded.get(), blend, quads, count);
}

void DeferredDecodeRenderer::decode(Slot& slot) {
    decode(std::vector<Slot*>{&slot});
}

void DeferredDecodeRenderer::decode(const std::vector<Slot*>& slots) {
    // Without a renderer behind there is no texture to make: the pictures wait for one.
    if (!behind()) return;
    // A picture the helper is decoding is waited for rather than decoded twice.
    for (Slot* slot : slots)
        if (slot->withHelper) takeFromHelper(slot);
    std::vector<Slot*> fresh;
    std::vector<std::string> paths;
    for (Slot* slot : slots)
        if (!slot->tried) {
            slot->tried = true;
            fresh.push_back(slot);
            paths.push_back(slot->path);
        }
    if (fresh.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    std::vector<Ptr<Texture>> decoded = paths.size() == 1
                                            ? std::vector<Ptr<Texture>>{inner_->loadTexture(paths[0])}
                                            : inner_->loadTextures(paths);
    decodeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (i < decoded.size()) fresh[i]->decoded = std::move(decoded[i]);
        if (fresh[i]->decoded)
            ++decoded_;
        else
            Log::error("render", "picture %s cannot be decoded; it shows nothing", fresh[i]->path.c_str());
    }
}

std::vector<bool> DeferredDecodeRenderer::hiddenHeldDraws() const {
    // Opaque as decoded, or as the helpers have decoded it (its texture not made yet).
    std::unordered_set<const Slot*> opaque;
    for (const Slot* slot : registry_->live)
        if (slot->decoded && slot->opaque) opaque.insert(slot);
    if (helper_) {
        std::lock_guard lock(helper_->mutex);
        for (const Job& job : helper_->done)
            if (job.picture && job.picture->opaque && registry_->live.count(job.slot) &&
                job.slot->id == job.id)
                opaque.insert(job.slot);
    }
    std::vector<bool> hidden(held_.size(), false);
    std::vector<Box> covers;  // the opaque rectangles drawn after the draw looked at
    for (std::size_t i = held_.size(); i-- > 0;) {
        const HeldDraw& draw = held_[i];
        const Quad* quads = heldQuads_.data() + draw.first;
        hidden[i] = draw.count > 0 && std::all_of(quads, quads + draw.count, [&covers](const Quad& q) {
                        const Box box = boxOf(q);
                        return std::any_of(covers.begin(), covers.end(),
                                           [&box](const Box& c) { return inside(box, c); });
                    });
        auto* slot = draw.texture ? static_cast<Slot*>(draw.texture->handle()) : nullptr;
        if (hidden[i] || draw.blend != BlendMode::Normal || !slot || !opaque.count(slot)) continue;
        for (const Quad* q = quads; q != quads + draw.count; ++q)
            if (solidRectangle(*q)) covers.push_back(boxOf(*q));
    }
    return hidden;
}

void DeferredDecodeRenderer::endFrame() {
    inFrame_ = false;
    if (!toDecode_.empty()) {
        // The helpers' pictures are waited for from the topmost draw down, so that one found
        // opaque spares the wait for those it covers.
        std::vector<bool> hidden = hiddenHeldDraws();
        if (behind())
            for (std::size_t i = held_.size(); i-- > 0;) {
                auto* slot = held_[i].texture ? static_cast<Slot*>(held_[i].texture->handle()) : nullptr;
                if (hidden[i] || !slot || !registry_->live.count(slot) || !slot->withHelper) continue;
                if (takeFromHelper(slot)) hidden = hiddenHeldDraws();
            }
        std::vector<Slot*> slots;
        for (Slot* slot : toDecode_) {
            if (!registry_->live.count(slot)) continue;
            for (std::size_t i = 0; i < held_.size(); ++i)
                if (!hidden[i] && held_[i].texture && held_[i].texture->handle() == slot) {
                    slots.push_back(slot);
                    break;
                }
        }
        decode(slots);
        toDecode_.clear();
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (!hidden[i])
                drawDecoded(held_[i].texture.get(), held_[i].blend, heldQuads_.data() + held_[i].first,
                            held_[i].count);
        held_.clear();
        heldQuads_.clear();
    }
    if (inner_) inner_->endFrame();
    // The first frame is the one everybody waits for: it makes no texture but its own.
    decodeAheadStep(!std::exchange(firstFrame_, false));
}

void DeferredDecodeRenderer::idleFrame() {
    if (inner_) inner_->idleFrame();
    decodeAheadStep(true);
}

bool DeferredDecodeRenderer::decodesOffThread() {
    if (!decodeAhead_) return false;
    if (!offThreadAsked_ && inner_) {
        offThreadAsked_ = true;
        offThread_ = inner_->startDecodingOffThread();
        if (offThread_)
            decode_ = [inner = inner_](const std::string& path) { return inner->decodePicture(path); };
    }
    return offThread_;
}

void DeferredDecodeRenderer::decodeAheadStep(bool makeTextures) {
    if (!decodeAhead_ || !inner_) return;
    if (decodesOffThread() && makeTextures) takeFromHelper();
    decodeAhead();
}

void DeferredDecodeRenderer::helperLoop(Helper& h, const PictureDecoder& decode, bool soonOnly) {
    // At most two large decoded pictures wait for their textures at a time; small ones (most
    // of a scene's) do not hold the helpers up.
    constexpr std::size_t kMostLargeWaiting = 2, kLarge = kLargePixels;
    const auto large = [&h] {
        return static_cast<std::size_t>(std::count_if(h.done.begin(), h.done.end(), [](const Job& j) {
            return j.picture && j.picture->pixels >= kLarge;
        }));
    };
    std::unique_lock lock(h.mutex);
    for (;;) {
        auto next = h.jobs.end();
        h.changed.wait(lock, [&] {
            if (h.stop) return true;
            if (large() >= kMostLargeWaiting) return false;
            next = std::find_if(h.jobs.begin(), h.jobs.end(),
                                [soonOnly](const Job& j) { return !soonOnly || j.soon; });
            return next != h.jobs.end();
        });
        if (h.stop) return;
        Job job = std::move(*next);
        h.jobs.erase(next);
        h.busyWith.push_back(job.slot);
        lock.unlock();
        job.picture = decode(job.path);
        lock.lock();
        h.busyWith.erase(std::find(h.busyWith.begin(), h.busyWith.end(), job.slot));
        h.done.push_back(std::move(job));
        h.changed.notify_all();
    }
}

void DeferredDecodeRenderer::startHelper() {
    if (helper_) return;
    helper_ = std::make_unique<Helper>();
    // A second thread for a coming scene's pictures where the machine has cores to spare.
    const bool second = std::thread::hardware_concurrency() >= 3;
    for (int i = 0; i < (second ? 2 : 1); ++i)
        helper_->threads.emplace_back(
            [h = helper_.get(), &decode = decode_, soonOnly = i > 0] { helperLoop(*h, decode, soonOnly); });
}

void DeferredDecodeRenderer::decodeAhead() {
    if (!offThread_) {
        while (nextWaiting_ < waiting_.size()) {
            Slot* slot = waiting_[nextWaiting_++];
            if (!registry_->live.count(slot) || slot->tried || slot->released) continue;
            decode(*slot);
            break;
        }
    } else {
        std::vector<Job> jobs;
        for (; nextWaiting_ < waiting_.size(); ++nextWaiting_) {
            Slot* slot = waiting_[nextWaiting_];
            if (!registry_->live.count(slot) || slot->tried || slot->released || slot->withHelper) continue;
            slot->withHelper = true;
            jobs.push_back({slot, slot->id, slot->path, nullptr, false});
        }
        if (!jobs.empty()) {
            startHelper();
            {
                std::lock_guard lock(helper_->mutex);
                for (Job& job : jobs) helper_->jobs.push_back(std::move(job));
            }
            helper_->changed.notify_all();
        }
    }
    if (nextWaiting_ == waiting_.size()) {
        waiting_.clear();
        nextWaiting_ = 0;
    }
}

// At most one large texture is made a frame: each is a few milliseconds of copying, and a
// scene's backdrops and boards finishing together would otherwise land on one frame.
void DeferredDecodeRenderer::takeFromHelper() {
    if (!helper_) return;
    std::vector<Job> done;
    {
        std::lock_guard lock(helper_->mutex);
        bool large = false;
        for (auto it = helper_->done.begin(); it != helper_->done.end();) {
            const bool isLarge = it->picture && it->picture->pixels >= kLargePixels;
            if (isLarge && large) {
                ++it;
                continue;
            }
            large = large || isLarge;
            done.push_back(std::move(*it));
            it = helper_->done.erase(it);
        }
    }
    helper_->changed.notify_all();
    for (Job& job : done) install(job);
}

bool DeferredDecodeRenderer::takeFromHelper(Slot* slot) {
    if (!helper_) return false;
    std::vector<Job> done;
    {
        std::unique_lock lock(helper_->mutex);
        const auto queued = std::find_if(helper_->jobs.begin(), helper_->jobs.end(),
                                         [slot](const Job& j) { return j.slot == slot; });
        if (queued != helper_->jobs.end()) {
            helper_->jobs.erase(queued);  // not started: decoded here, where it is needed
            slot->withHelper = false;
            return false;
        }
        helper_->changed.wait(lock, [&] {
            return std::find(helper_->busyWith.begin(), helper_->busyWith.end(), slot) ==
                   helper_->busyWith.end();
        });
        // Only its own: the others' textures are made at frames' ends.
        const auto it = std::find_if(helper_->done.begin(), helper_->done.end(),
                                     [slot](const Job& j) { return j.slot == slot; });
        if (it != helper_->done.end()) {
            done.push_back(std::move(*it));
            helper_->done.erase(it);
        }
    }
    helper_->changed.notify_all();
    for (Job& job : done) install(job);
    return !done.empty();
}

// The texture of a picture the helper decoded, unless its texture went meanwhile (its scene
// released it) or it was decoded here since.
void DeferredDecodeRenderer::install(Job& job) {
    if (!registry_->live.count(job.slot) || job.slot->id != job.id) return;
    Slot& slot = *job.slot;
    slot.withHelper = false;
    if (slot.tried) return;
    slot.tried = true;
    slot.opaque = job.picture && job.picture->opaque;
    const auto start = std::chrono::steady_clock::now();
    slot.decoded = job.picture ? inner_->textureFromPicture(std::move(job.picture), slot.path) : nullptr;
    decodeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (slot.decoded) {
        ++decoded_;
        ++decodedOffThread_;
    } else {
        Log::error("render", "picture %s cannot be decoded; it shows nothing", slot.path.c_str());
    }
}

void DeferredDecodeRenderer::shownSceneChanged() {
    for (Slot* slot : registry_->live) {
        if (!slot->decoded || slot->drawnFrame == 0 || slot->drawnFrame == frame_) continue;
        if (static_cast<long>(slot->decoded->width()) * slot->decoded->height() <= kSheetTexels) continue;
        slot->decoded.reset();
        slot->tried = false;
        slot->released = true;
    }
}

void DeferredDecodeRenderer::willShow(const std::vector<Texture*>& textures) {
    if (!decodesOffThread()) return;
    std::vector<Slot*> wanted;
    for (Texture* texture : textures) {
        auto* slot = texture ? static_cast<Slot*>(texture->handle()) : nullptr;
        if (!slot || !registry_->live.count(slot) || slot->tried) continue;
        if (std::find(wanted.begin(), wanted.end(), slot) == wanted.end()) wanted.push_back(slot);
    }
    if (wanted.empty()) return;
    startHelper();
    {
        std::lock_guard lock(helper_->mutex);
        std::vector<Job> soon;
        for (Slot* slot : wanted) {
            // Drawn again soon: decoded ahead although its last scene let go of it.
            slot->released = false;
            if (!slot->withHelper) {
                slot->withHelper = true;
                soon.push_back({slot, slot->id, slot->path, nullptr, true});
                continue;
            }
            // Waiting in the queue: moved to its front. Being decoded, or done: left as it is.
            const auto queued = std::find_if(helper_->jobs.begin(), helper_->jobs.end(),
                                             [slot](const Job& j) { return j.slot == slot; });
            if (queued == helper_->jobs.end()) continue;
            soon.push_back(std::move(*queued));
            soon.back().soon = true;
            helper_->jobs.erase(queued);
        }
        helper_->jobs.insert(helper_->jobs.begin(), std::make_move_iterator(soon.begin()),
                             std::make_move_iterator(soon.end()));
    }
    helper_->changed.notify_all();
}

bool DeferredDecodeRenderer::saveScreenshot(const std::string& path) {
    Renderer* inner = behind();
    return inner && inner->saveScreenshot(path);
}

std::size_t DeferredDecodeRenderer::drawCallsLastFrame() const {
    return inner_ ? inner_->drawCallsLastFrame() : 0;
}

}  // namespace engine
