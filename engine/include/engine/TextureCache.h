#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

/// Textures by resolved file path, loaded once through the runtime's renderer.
class TextureCache {
public:
    static TextureCache& instance();
    /// Resolves the name through the search folders and loads it once. Null (and one log
    /// line naming the file) when it cannot be found or decoded. A name already loaded is
    /// answered without asking the file system (until the search folders change).
    Texture* addImage(const std::string& name);
    /// A texture already loaded under that name, or null.
    Texture* getTexture(const std::string& name) const;
    /// A texture already loaded from that full path (or added under that key), or null; asks
    /// nothing of the file system.
    Texture* loaded(const std::string& fullPath) const;
    /// Keeps a texture made elsewhere (decoded from memory, say) under a key until removeAll.
    void add(const std::string& key, Texture* texture);
    void removeAll();
    /// Lets go of every large texture (kLargeTexels or more) that nothing but the cache holds:
    /// the pictures of a scene that has gone, loaded again when next asked for. Small pictures
    /// cost little to keep and are soon shown again (a tap's spark), so they stay. Returns how
    /// many went.
    std::size_t removeUnused();
    static constexpr long kLargeTexels = 256 * 256;

private:
    std::unordered_map<std::string, Ptr<Texture>> byPath_;
    /// Names loaded so far and the full paths they resolved to, under these folders.
    std::unordered_map<std::string, std::string> byName_;
    std::string root_;
    std::vector<std::string> folders_;
    std::unordered_set<std::string> reported_;
};

}  // namespace engine
