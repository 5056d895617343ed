#include "engine/TextureCache.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/NullBackends.h"
#include "engine/Runtime.h"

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

Texture* TextureCache::loaded(const std::string& fullPath) const {
    const auto it = byPath_.find(fullPath);
    return it == byPath_.end() ? nullptr : it->second.get();
}

void TextureCache::add(const std::string& key, Texture* texture) {
    if (texture) byPath_[key] = texture;
}

void TextureCache::removeAll() {
    byPath_.clear();
    reported_.clear();
}

}  // namespace engine
