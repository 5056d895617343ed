/*
 * Turns property lists that describe sprite sheets into named frames and hands those out by name.
 * Loading reads the list, gets the sheet's picture from the texture cache, converts each
 * dictionary entry to a rectangle, rotation, offset and original size, and stores the resulting
 * frame under its name and its aliases. The overload that takes only a list works out the
 * texture's path first and then passes control to the other one. Look-ups share two members: the
 * frame map, and the set of missing names already warned about, which storing a frame or clearing
 * the cache resets.
 */
#include "engine/SpriteFrameCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "SpriteFrameCache";

// Geometry strings are read leniently: every number in order, whatever the braces, commas and
// spaces around them; missing numbers read 0.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // A minus or point counts only when a digit or point follows, so a lone dash between
        // values is skipped. "{{2,4},{30,-5}}" gives 2, 4, 30, -5.
        const bool startsNumber = (*p >= '0' && *p <= '9') || ((*p == '-' || *p == '.') && p + 1 < end &&
                                                               ((p[1] >= '0' && p[1] <= '9') || p[1] == '.'));
        if (!startsNumber) {
            ++p;
            continue;
        }
        float v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        // Something like "-." passes the test above but does not parse; stepping one character on
        // keeps the loop from standing still.
        if (next == p) {
            ++p;
            continue;
        }
        // A number out of float's range still takes its place as 0, so that those after it keep
        // their positions.
        out.push_back(ec == std::errc() && std::isfinite(v) ? v : 0.0f);
        p = next;
    }
    return out;
}

float nth(const std::vector<float>& v, std::size_t i) {
    return i < v.size() ? v[i] : 0.0f;
}

float number(const PlistValue& v) {
    const float f = v.asFloat();
    return std::isfinite(f) ? f : 0.0f;
}

Vec2 pointFrom(const PlistValue& v) {
    const auto n = numbersIn(v.asString());
    return {nth(n, 0), nth(n, 1)};
}

Size sizeFrom(const PlistValue& v) {
    const auto n = numbersIn(v.asString());
    return {nth(n, 0), nth(n, 1)};
}

Rect rectFrom(const PlistValue& v) {
    const auto n = numbersIn(v.asString());
    return {nth(n, 0), nth(n, 1), nth(n, 2), nth(n, 3)};
}

// One frame's geometry, whichever format it came from. The format 0 branch leaves rotated false
// and aliases empty.
struct FrameInfo {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    std::vector<std::string> aliases;
};

// Formats differ in key names only; each frame is read by the keys it has, so a list with a
// wrong or missing format number still loads.
FrameInfo readFrame(const PlistValue& f) {
    FrameInfo info;
    if (f.has("textureRect")) {  // format 3
        info.rect = rectFrom(f["textureRect"]);
        // A textureRect holding only an origin reads its width and height as 0; the size then
        // comes from spriteSize.
        if (info.rect.size == Size() && f.has("spriteSize")) info.rect.size = sizeFrom(f["spriteSize"]);
        info.offset = pointFrom(f["spriteOffset"]);
        info.rotated = f["textureRotated"].asBool();
        info.original = f.has("spriteSourceSize") ? sizeFrom(f["spriteSourceSize"]) : info.rect.size;
        for (const PlistValue& alias : f["aliases"].asArray())
            if (!alias.asString().empty()) info.aliases.push_back(alias.asString());
    } else if (f.has("frame")) {  // formats 1 and 2
        info.rect = rectFrom(f["frame"]);
        info.offset = pointFrom(f["offset"]);
        info.rotated = f["rotated"].asBool();
        info.original = f.has("sourceSize") ? sizeFrom(f["sourceSize"]) : info.rect.size;
    } else {  // format 0
        info.rect = Rect(number(f["x"]), number(f["y"]), number(f["width"]), number(f["height"]));
        info.offset = Vec2(number(f["offsetX"]), number(f["offsetY"]));
        // The sign is dropped: an originalWidth of -64 counts as 64.
        info.original = Size(std::fabs(number(f["originalWidth"])), std::fabs(number(f["originalHeight"])));
        if (info.original == Size()) info.original = info.rect.size;
    }
    return info;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

// Every failure returns before the first frame is stored, so a failed call leaves the cache's
// frames as they were.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& texture) {
    const PlistValue list = readPlistFile(plist);
    if (list.isNull()) return false;  // the reader has said why
    const PlistValue& frames = list["frames"];
    if (frames.type() != PlistValue::Type::Dict) {
        Log::warn(kTag, "%s has no frames", plist.c_str());
        return false;
    }
    // Checked ahead of the texture cache so that the warning can name the list as well as the
    // picture.
    if (!Files::instance().exists(texture)) {
        Log::warn(kTag, "frames of %s not loaded: their texture %s is missing", plist.c_str(),
                  texture.c_str());
        return false;
    }
    Texture* tex = TextureCache::instance().addImage(texture);
    if (!tex) return false;  // the texture cache has named the file it could not decode
    for (const auto& [name, value] : frames.asDict()) {
        // An entry that is not a dictionary is skipped without failing the rest of the list.
        if (value.type() != PlistValue::Type::Dict) continue;
        const FrameInfo info = readFrame(value);
        SpriteFrame* frame = SpriteFrame::create(tex, info.rect, info.rotated, info.offset, info.original);
        addSpriteFrame(frame, name);
        // Aliases share the one frame object rather than getting copies.
        for (const std::string& alias : info.aliases) addSpriteFrame(frame, alias);
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const PlistValue list = readPlistFile(plist);
    if (list.isNull()) return false;
    const PlistValue& meta = list["metadata"];
    std::string texture = meta["textureFileName"].asString();
    if (texture.empty()) texture = meta["realTextureFileName"].asString();
    // With no name in the metadata, "ui/hero.plist" looks for "ui/hero.png".
    if (texture.empty()) texture = std::filesystem::path(plist).replace_extension(".png").string();
    // The texture usually sits beside its list: try there when the bare name finds nothing.
    const std::filesystem::path besideList = std::filesystem::path(plist).parent_path() / texture;
    // The name as given wins when both exist. When neither does, it stays unchanged and the other
    // overload warns about it.
    if (!Files::instance().exists(texture) && Files::instance().exists(besideList.string()))
        texture = besideList.string();
    return addSpriteFramesWithFile(plist, texture);
}

// A name already present is replaced, so the list loaded last wins.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frames_[name] = frame;
    // Should this name go missing again later, it is worth a new warning.
    reportedMissing_.erase(name);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    // The insert succeeds only the first time, so a name asked for every frame logs one line.
    if (reportedMissing_.insert(name).second) Log::warn(kTag, "no sprite frame named %s", name.c_str());
    return nullptr;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const {
    return frames_.count(name) != 0;
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> names;
    names.reserve(frames_.size());
    for (const auto& [name, frame] : frames_) names.push_back(name);
    // Sorted so that callers get the same order whatever order the map keeps.
    std::sort(names.begin(), names.end());
    return names;
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    reportedMissing_.clear();
}

}  // namespace engine
