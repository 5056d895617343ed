#include "engine/TextureCache.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/NullBackends.h"
#include "engine/Runtime.h"
#include "render/PngSize.h"

namespace engine {
namespace {

constexpr const char* kTag = "TextureCache";

// Without a renderer (tests, tools) pictures still get their sizes so layout works.
Renderer& loader() {
    static NullRenderer sizeOnly;
    Renderer* renderer = Runtime::instance().renderer();
    return renderer ? *renderer : sizeOnly;
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& name) {
    const Files& files = Files::instance();
    if (files.assetRoot() != root_ || files.searchPaths() != folders_) {
        byName_.clear();
        root_ = files.assetRoot();
        folders_ = files.searchPaths();
    }
    // The game makes a sprite of the same picture for every tap: no look-up on disk each time.
    if (const auto known = byName_.find(name); known != byName_.end())
        if (const auto it = byPath_.find(known->second); it != byPath_.end()) return it->second.get();
    const std::string path = files.fullPath(name);
    if (path.empty()) {
        if (reported_.insert(name).second) Log::warn(kTag, "image %s not found", name.c_str());
        return nullptr;
    }
    if (const auto it = byPath_.find(path); it != byPath_.end()) {
        byName_[name] = path;
        return it->second.get();
    }
    // Every renderer reads the header's size itself and refuses a picture too large to decode
    // before decoding anything; the one line about it is this one, which reads the header
    // again only then.
    Texture* texture = loader().loadTexture(path);
    if (!texture) {
        if (!reported_.insert(name).second) return nullptr;
        if (const std::optional<Size> size = pngSize(path); size && isTooLargeToDecode(*size))
            Log::warn(kTag, "%s", tooLargeMessage(path, *size).c_str());
        else
            Log::warn(kTag, "image %s cannot be decoded", path.c_str());
        return nullptr;
    }
    byPath_[path] = texture;
    byName_[name] = path;
    return texture;
}

Texture* TextureCache::getTexture(const std::string& name) const {
    const auto it = byPath_.find(Files::instance().fullPath(name));
    return it == byPath_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::loaded(const std::string& fullPath) const {
    const auto it = byPath_.find(fullPath);
    return it == byPath_.end() ? nullptr : it->second.get();
}

void TextureCache::add(const std::string& key, Texture* texture) {
    if (texture) byPath_[key] = texture;
}

std::size_t TextureCache::removeUnused() {
    std::size_t gone = 0;
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        const Texture& t = *it->second;
        if (t.refCount() == 1 && static_cast<long>(t.width()) * t.height() >= kLargeTexels) {
            it = byPath_.erase(it);
            ++gone;
        } else {
            ++it;
        }
    }
    return gone;  // names resolved stay known: loading again asks nothing of the disk
}

void TextureCache::removeAll() {
    byPath_.clear();
    byName_.clear();
    reported_.clear();
}

}  // namespace engine
