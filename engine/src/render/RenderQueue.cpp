#include <algorithm>

#include "engine/Renderer.h"

namespace engine {

void RenderQueue::add(Texture* texture, BlendMode blend, const Quad& quad, float globalZ) {
    if (!entries_.empty() && globalZ != entries_.front().globalZ) mixedZ_ = true;
    entries_.push_back({texture, blend, globalZ, static_cast<std::uint32_t>(entries_.size()), quad});
}

void RenderQueue::clear() {
    entries_.clear();
    mixedZ_ = false;
}

std::size_t RenderQueue::flush(Renderer& renderer) {
    // Most frames have one global z-order: the tree order is already the draw order then.
    if (mixedZ_)
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.globalZ != b.globalZ ? a.globalZ < b.globalZ : a.order < b.order;
        });
    std::size_t calls = 0;
    std::size_t i = 0;
    while (i < entries_.size()) {
        Texture* texture = entries_[i].texture;
        const BlendMode blend = entries_[i].blend;
        batch_.clear();
        for (; i < entries_.size() && entries_[i].texture == texture && entries_[i].blend == blend; ++i)
            batch_.push_back(entries_[i].quad);
        renderer.drawQuads(texture, blend, batch_.data(), batch_.size());
        ++calls;
    }
    clear();
    return calls;
}

}  // namespace engine
