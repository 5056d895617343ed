/*
 * Reads the live scene tree without changing it. The HUD is found by name under the scene, and
 * targets, label and state are read from it; overlays are found by name alone and need no HUD. hud
 * and overlays turn the same lookups into JSON that targetCentre and other callers use directly.
 */
#include "automation/HudProbe.h"

#include <algorithm>
#include <array>

#include <engine/Runtime.h>
#include <engine/SpriteFrameCache.h>

#include "hud/HUD.h"

namespace {

// The names overlays carry when they are open, at the top of the scene or one level below
// (an overlay of the menu's layer).
constexpr std::array kOverlayNames = {"PauseScene",  "PopupNotification", "INFOScene",
                                      "HelperScene", "ServicesPanel",     "SponsorCard"};
constexpr std::array kJudgements = {"perfect.png", "good.png", "miss.png"};

bool isOverlayName(const std::string& name) {
    return std::find(kOverlayNames.begin(), kOverlayNames.end(), name) != kOverlayNames.end();
}

}  // namespace

// A null scene, no child of that name, or a child of another type all give null.
HUD* HudProbe::hudOf(const engine::Node* scene) {
    return scene ? dynamic_cast<HUD*>(scene->getChildByName(HUD::kName)) : nullptr;
}

// The inner sprite's box is carried to the screen by the transform of the Bulleyes that holds it.
// With four targets, -1 and 4 both give nullopt.
std::optional<engine::Rect> HudProbe::targetBox(const HUD& hud, int i) {
    const auto& targets = hud.getBulleyes();
    if (i < 0 || static_cast<std::size_t>(i) >= targets.size()) return std::nullopt;
    const Bulleyes* target = targets[static_cast<std::size_t>(i)];
    return target->getNodeToWorldTransform().apply(target->getTarget()->getBoundingBox());
}

// why is written only on failure and keeps its old text otherwise.
std::optional<engine::Vec2> HudProbe::targetCentre(int i, std::string& why) {
    const HUD* hud = hudOf(engine::Runtime::instance().runningScene());
    if (!hud) {
        why = "no HUD";
        return std::nullopt;
    }
    const auto box = targetBox(*hud, i);
    if (!box) {
        why = "no target " + std::to_string(i);
        return std::nullopt;
    }
    return engine::Vec2(box->midX(), box->midY());
}

// The sprite does not tell its picture's name, so its frame is compared with the cached frame of
// each judgement. Names not in the cache are skipped, and a sprite showing another frame gives ""
// just as a missing one does.
std::string HudProbe::labelOf(const HUD& hud) {
    const auto* label = dynamic_cast<const engine::Sprite*>(hud.getChildByName("StatusFont"));
    if (!label) return "";
    auto& cache = engine::SpriteFrameCache::instance();
    for (const char* name : kJudgements)
        if (cache.hasSpriteFrame(name) && cache.getSpriteFrameByName(name) == label->getSpriteFrame())
            return name;
    return "";
}

std::vector<std::string> HudProbe::overlaysOf(const engine::Node* scene) {
    std::vector<std::string> names;
    if (!scene) return names;
    for (const engine::Node* child : scene->getChildren()) {
        if (isOverlayName(child->getName())) names.push_back(child->getName());
        // Searched even when the child itself matched, so one overlay inside another is listed
        // after it. Anything deeper is not seen.
        for (const engine::Node* inner : child->getChildren())
            if (isOverlayName(inner->getName())) names.push_back(inner->getName());
    }
    return names;
}

CompactJson::Document HudProbe::hud(const engine::Node* scene) {
    const HUD* hud = hudOf(scene);
    if (!hud) return nullptr;
    CompactJson::Document targets = CompactJson::Document::array();
    for (int i = 0; i < static_cast<int>(hud->getBulleyes().size()); ++i) {
        // The optional holds a box here, as i stays below the size targetBox checks against.
        const engine::Rect box = *targetBox(*hud, i);
        targets.push_back({
            {"x", CompactJson::number(box.midX())},
            {"y", CompactJson::number(box.midY())},
            {"w", CompactJson::number(box.size.width)},
            {"h", CompactJson::number(box.size.height)},
        });
    }
    const std::string label = labelOf(*hud);
    return {
        {"state", hud->stateName()},
        {"targets", std::move(targets)},
        {"label", label.empty() ? CompactJson::Document() : CompactJson::Document(label)},
    };
}

CompactJson::Document HudProbe::overlays(const engine::Node* scene) {
    return overlaysOf(scene);
}
