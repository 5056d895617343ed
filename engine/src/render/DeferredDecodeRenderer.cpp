#include "render/DeferredDecodeRenderer.h"

#include <algorithm>
#include <chrono>

#include "engine/Log.h"
#include "render/PngSize.h"

namespace engine {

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
};

DeferredDecodeRenderer::DeferredDecodeRenderer(Renderer& inner) : inner_(inner) {}

// Textures may outlive this renderer (a cache torn down late): they keep their slots but
// give their decoded pictures back now, while the renderer behind still exists.
DeferredDecodeRenderer::~DeferredDecodeRenderer() {
    if (helper_) {
        {
            std::lock_guard lock(helper_->mutex);
            helper_->stop = true;
        }
        helper_->changed.notify_all();
        helper_->thread.join();
        helper_.reset();
    }
    for (Slot* slot : registry_->live) slot->decoded.reset();
    registry_->live.clear();
}

void DeferredDecodeRenderer::destroySlot(void* p) {
    std::unique_ptr<Slot> slot(static_cast<Slot*>(p));
    slot->registry->live.erase(slot.get());
}

Texture* DeferredDecodeRenderer::loadTexture(const std::string& path) {
    const std::optional<Size> size = pngSize(path);
    if (!size) return inner_.loadTexture(path);
    if (isTooLargeToDecode(*size)) return nullptr;  // the caller names it
    auto slot = std::make_unique<Slot>(Slot{path, {}, false, false, 0, registry_, nextId_++, false});
    registry_->live.insert(slot.get());
    waiting_.push_back(slot.get());
    return make<Texture>(static_cast<int>(size->width), static_cast<int>(size->height), path, slot.release(),
                         &DeferredDecodeRenderer::destroySlot);
}

Texture* DeferredDecodeRenderer::createTexture(int width, int height, const std::uint8_t* rgba) {
    return inner_.createTexture(width, height, rgba);
}

Texture* DeferredDecodeRenderer::loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                                       const std::string& name) {
    return inner_.loadTextureFromMemory(bytes, size, name);
}

Texture* DeferredDecodeRenderer::renderText(const std::string& fontPath, float size, const std::string& text,
                                            TextAlign align, float lineWidth) {
    return inner_.renderText(fontPath, size, text, align, lineWidth);
}

void DeferredDecodeRenderer::beginFrame(Color4B clear) {
    // A frame never ended leaves nothing behind for this one.
    held_.clear();
    heldQuads_.clear();
    toDecode_.clear();
    inFrame_ = true;
    ++frame_;
    inner_.beginFrame(clear);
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
    if (!slot || !registry_->live.count(slot)) return inner_.drawQuads(texture, blend, quads, count);
    decode(*slot);
    slot->drawnFrame = frame_;
    if (slot->decoded) inner_.drawQuads(slot->decoded.get(), blend, quads, count);
}

void DeferredDecodeRenderer::decode(Slot& slot) {
    decode(std::vector<Slot*>{&slot});
}

void DeferredDecodeRenderer::decode(const std::vector<Slot*>& slots) {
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
                                            ? std::vector<Ptr<Texture>>{inner_.loadTexture(paths[0])}
                                            : inner_.loadTextures(paths);
    decodeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (i < decoded.size()) fresh[i]->decoded = std::move(decoded[i]);
        if (fresh[i]->decoded)
            ++decoded_;
        else
            Log::error("render", "picture %s cannot be decoded; it shows nothing", fresh[i]->path.c_str());
    }
}

void DeferredDecodeRenderer::endFrame() {
    inFrame_ = false;
    if (!toDecode_.empty()) {
        std::vector<Slot*> slots;
        for (Slot* slot : toDecode_)
            if (registry_->live.count(slot)) slots.push_back(slot);
        decode(slots);
        toDecode_.clear();
        for (const HeldDraw& draw : held_)
            drawDecoded(draw.texture.get(), draw.blend, heldQuads_.data() + draw.first, draw.count);
        held_.clear();
        heldQuads_.clear();
    }
    inner_.endFrame();
    firstFrame_ = false;
    decodeAheadStep();
}

void DeferredDecodeRenderer::idleFrame() {
    inner_.idleFrame();
    decodeAheadStep();
}

void DeferredDecodeRenderer::decodeAheadStep() {
    if (!decodeAhead_) return;
    if (!offThreadAsked_) {
        offThreadAsked_ = true;
        offThread_ = inner_.startDecodingOffThread();
    }
    if (offThread_) takeFromHelper();
    decodeAhead();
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
            jobs.push_back({slot, slot->id, slot->path, nullptr});
        }
        if (!jobs.empty()) {
            if (!helper_) {
                helper_ = std::make_unique<Helper>();
                helper_->thread = std::thread([h = helper_.get(), &inner = inner_] {
                    // At most two large decoded pictures wait for their textures at a time;
                    // small ones (most of a scene's) do not hold the helper up.
                    constexpr std::size_t kMostLargeWaiting = 2, kLarge = 256 * 256;
                    const auto large = [h] {
                        return std::count_if(h->done.begin(), h->done.end(), [](const Job& j) {
                            return j.picture && j.picture->pixels >= kLarge;
                        });
                    };
                    std::unique_lock lock(h->mutex);
                    for (;;) {
                        h->changed.wait(lock, [h, &large] {
                            return h->stop || (!h->jobs.empty() &&
                                               static_cast<std::size_t>(large()) < kMostLargeWaiting);
                        });
                        if (h->stop) return;
                        Job job = std::move(h->jobs.front());
                        h->jobs.erase(h->jobs.begin());
                        h->busyWith = job.slot;
                        lock.unlock();
                        job.picture = inner.decodePicture(job.path);
                        lock.lock();
                        h->busyWith = nullptr;
                        h->done.push_back(std::move(job));
                        h->changed.notify_all();
                    }
                });
            }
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

void DeferredDecodeRenderer::takeFromHelper() {
    if (!helper_) return;
    std::vector<Job> done;
    {
        std::lock_guard lock(helper_->mutex);
        done.swap(helper_->done);
    }
    helper_->changed.notify_all();
    for (Job& job : done) install(job);
}

bool DeferredDecodeRenderer::takeFromHelper(Slot* slot) {
    if (!helper_) return false;
    std::vector<Job> done;
    bool found = false;
    {
        std::unique_lock lock(helper_->mutex);
        const auto queued = std::find_if(helper_->jobs.begin(), helper_->jobs.end(),
                                         [slot](const Job& j) { return j.slot == slot; });
        if (queued != helper_->jobs.end()) {
            helper_->jobs.erase(queued);  // not started: decoded here, where it is needed
            slot->withHelper = false;
            return false;
        }
        const auto has = [&] {
            return std::any_of(helper_->done.begin(), helper_->done.end(),
                               [slot](const Job& j) { return j.slot == slot; });
        };
        helper_->changed.wait(lock, [&] { return helper_->busyWith != slot; });
        found = has();
        done.swap(helper_->done);
    }
    helper_->changed.notify_all();
    for (Job& job : done) install(job);
    return found;
}

// The texture of a picture the helper decoded, unless its texture went meanwhile (its scene
// released it) or it was decoded here since.
void DeferredDecodeRenderer::install(Job& job) {
    if (!registry_->live.count(job.slot) || job.slot->id != job.id) return;
    Slot& slot = *job.slot;
    slot.withHelper = false;
    if (slot.tried) return;
    slot.tried = true;
    const auto start = std::chrono::steady_clock::now();
    slot.decoded = job.picture ? inner_.textureFromPicture(std::move(job.picture), slot.path) : nullptr;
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

bool DeferredDecodeRenderer::saveScreenshot(const std::string& path) {
    return inner_.saveScreenshot(path);
}

std::size_t DeferredDecodeRenderer::drawCallsLastFrame() const {
    return inner_.drawCallsLastFrame();
}

}  // namespace engine
