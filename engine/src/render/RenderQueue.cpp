/*
 * Collects a frame's quads and hands them to the renderer, one call for each run of neighbours
 * sharing texture and blend mode. entries_ and quads_ grow together, entry i describing quad i,
 * and mixedZ_ records whether the draw order needs sorting. submit leaves the queue filled, so
 * that sameAs can compare it with a later one; flush submits and then clears.
 */
#include <algorithm>
#include <cstring>

#include "engine/Renderer.h"

namespace engine {

void RenderQueue::add(Texture* texture, BlendMode blend, const Quad& quad, float globalZ) {
    emplace(texture, blend, globalZ) = quad;
}

// The returned reference holds only until the next quad is added, which may move the storage.
Quad& RenderQueue::emplace(Texture* texture, BlendMode blend, float globalZ) {
    // Comparing with the first entry is enough: if none differs from it, they are all equal.
    if (!entries_.empty() && globalZ != entries_.front().globalZ) mixedZ_ = true;
    entries_.push_back({texture, texture ? texture->serial() : 0, blend, globalZ,
                        static_cast<std::uint32_t>(quads_.size())});
    return quads_.emplace_back();
}

// Textures are compared by address and by the serial noted when they were added, so no old texture
// pointer is followed. Comparing bytes errs towards "different": 0.0 and -0.0 do not match.
bool RenderQueue::sameAs(const RenderQueue& other) const {
    if (entries_.size() != other.entries_.size() || quads_.size() != other.quads_.size()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (a.texture != b.texture || a.serial != b.serial || a.blend != b.blend || a.order != b.order ||
            std::memcmp(&a.globalZ, &b.globalZ, sizeof a.globalZ) != 0)
            return false;
    }
    return quads_.empty() ||
           std::memcmp(quads_.data(), other.quads_.data(), quads_.size() * sizeof(Quad)) == 0;
}

std::vector<Texture*> RenderQueue::textures() const {
    std::vector<Texture*> out;
    for (const Entry& e : entries_)
        if (e.texture && std::find(out.begin(), out.end(), e.texture) == out.end()) out.push_back(e.texture);
    return out;
}

void RenderQueue::clear() {
    entries_.clear();
    quads_.clear();
    mixedZ_ = false;
}

std::size_t RenderQueue::flush(Renderer& renderer) {
    const std::size_t calls = submit(renderer);
    clear();
    return calls;
}

void RenderQueue::swap(RenderQueue& other) noexcept {
    entries_.swap(other.entries_);
    quads_.swap(other.quads_);
    std::swap(mixedZ_, other.mixedZ_);
}

std::size_t RenderQueue::submit(Renderer& renderer) {
    // Most frames have one global z-order: the tree order is the draw order then, and each
    // batch is a run of quads already side by side.
    const std::vector<Entry>* order = &entries_;
    if (mixedZ_) {
        sorted_ = entries_;
        // The order field breaks ties, as std::sort may shuffle equal elements. Depths 0, 1, 0
        // come out as quads 0, 2, 1.
        std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
            return a.globalZ != b.globalZ ? a.globalZ < b.globalZ : a.order < b.order;
        });
        order = &sorted_;
    }
    const std::vector<Entry>& entries = *order;
    std::size_t calls = 0;
    std::size_t i = 0;
    while (i < entries.size()) {
        const std::size_t first = i;
        Texture* texture = entries[i].texture;
        const BlendMode blend = entries[i].blend;
        while (i < entries.size() && entries[i].texture == texture && entries[i].blend == blend) ++i;
        if (!mixedZ_) {
            renderer.drawQuads(texture, blend, quads_.data() + first, i - first);
        } else {
            // After sorting, a run's quads may lie apart in quads_, while drawQuads is given one
            // contiguous array.
            batch_.clear();
            for (std::size_t k = first; k < i; ++k) batch_.push_back(quads_[entries[k].order]);
            renderer.drawQuads(texture, blend, batch_.data(), batch_.size());
        }
        ++calls;
    }
    return calls;
}

}  // namespace engine
