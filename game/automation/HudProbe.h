#pragma once
// What scripts, the dump and the autoplay bot read of the HUD and the overlays: the HUD's
// state, its targets on the screen and the judgement picture shown; which overlays are open;
// where a target's centre is.

#include <optional>
#include <string>
#include <vector>

#include <engine/Math.h>
#include <engine/Node.h>

#include "automation/CompactJson.h"

class HUD;

class HudProbe {
public:
    HudProbe() = delete;

    /// The HUD ("HUD_NAME") among the scene's children, or null.
    static HUD* hudOf(const engine::Node* scene);
    /// The inner target i's bounding box on the screen (0 to 3, left to right).
    static std::optional<engine::Rect> targetBox(const HUD& hud, int i);
    /// The centre of the running scene's target i, or nullopt with the reason in why.
    static std::optional<engine::Vec2> targetCentre(int i, std::string& why);
    /// The judgement picture's frame name ("perfect.png", "good.png", "miss.png") or "".
    static std::string labelOf(const HUD& hud);
    /// Names of the overlays open over the scene (the pause overlay, the rewarded-video popup,
    /// the info and help pages ...), in drawing order.
    static std::vector<std::string> overlaysOf(const engine::Node* scene);

    /// The dump's "hud" value: null without a HUD, else state, targets and label.
    static CompactJson::Document hud(const engine::Node* scene);
    /// The dump's "overlays" value.
    static CompactJson::Document overlays(const engine::Node* scene);
};
