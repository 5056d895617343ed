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
    const std::string path = Files::instance().fullPath(name);
    if (path.empty()) {
        if (reported_.insert(name).second) Log::warn(kTag, "image %s not found", name.c_str());
        return nullptr;
    }
    if (const auto it = byPath_.find(path); it != byPath_.end()) return it->second.get();
    // The header's size is checked before any renderer decodes the picture: each refuses a
    // picture too large, and the one line about it is this one.
    if (const std::optional<Size> size = pngSize(path); size && isTooLargeToDecode(*size)) {
        if (reported_.insert(name).second) Log::warn(kTag, "%s", tooLargeMessage(path, *size).c_str());
        return nullptr;
    }
    Texture* texture = loader().loadTexture(path);
    if (!texture) {
        if (reported_.insert(name).second) Log::warn(kTag, "image %s cannot be decoded", path.c_str());
        return nullptr;
    }
    byPath_[path] = texture;
    return texture;
}

Texture* TextureCache::getTexture(const std::string& name) const {
    const auto it = byPath_.find(Files::instance().fullPath(name));
    return it == byPath_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAll() {
    byPath_.clear();
    reported_.clear();
}

}  // namespace engine
