#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/SpriteFrame.h"

namespace engine {

/// Named frames from frame-list (.plist) and texture pairs: formats 0-3, rotated frames.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    /// Loads a frame list and its texture (both resolved through the search folders).
    /// Returns false, with one log line naming the file, when either cannot be read;
    /// frames already cached stay.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& texture);
    /// As above, taking the texture name from the list's metadata.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame of that name, or null (logged once per missing name).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;
    std::vector<std::string> frameNames() const;
    void removeAll();

private:
    std::unordered_map<std::string, Ptr<SpriteFrame>> frames_;
    mutable std::unordered_set<std::string> reportedMissing_;
};

}  // namespace engine
