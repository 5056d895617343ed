#include "automation/Autoplay.h"

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "automation/HudProbe.h"
#include "characters/Ally.h"
#include "hud/HUD.h"
#include "level/BaseGameScene.h"

namespace {

// Where the bot touches to start a level: on the path, clear of the targets and the pause
// button.
constexpr engine::Vec2 kStartPoint(375, 700);

enum class Judged { Nothing, Miss, Hit };

// The level's judgement of a zone against one character or item, given its box on the screen.
Judged judge(const engine::Rect& box, const engine::Rect& zone, float& centreOffset) {
    const engine::Rect column(box.origin, engine::Size(zone.size.width, box.size.height));
    if (!column.intersectsRect(zone)) return Judged::Nothing;
    const float line = zone.midY();
    if (line < column.minY() || line > column.maxY()) return Judged::Miss;
    centreOffset = box.midY() - line;
    return Judged::Hit;
}

// Centred: from just before the character's middle reaches the zone's centre line (it moves
// down) on, so the tap lands in the middle band of its height.
bool centred(const engine::Node& target, float centreOffset) {
    return centreOffset <= 0.15f * target.getBoundingBox().size.height;
}

}  // namespace

void Autoplay::Boxes::measure(const BaseGameScene& level) {
    const engine::Transform toWorld = level.getNodeToWorldTransform();
    characters.clear();
    items.clear();
    for (Enity* character : level.characters)
        characters.push_back(character->isDeath() ? engine::Rect()
                                                  : toWorld.apply(character->getBoundingBox()));
    for (Item* item : level.items)
        items.push_back(item->isDisappear() ? engine::Rect() : toWorld.apply(item->getBoundingBox()));
}

Autoplay::Outcome Autoplay::judgeLane(const BaseGameScene& level, const engine::Rect& zone) {
    Boxes boxes;
    boxes.measure(level);
    return judgeLane(level, boxes, zone);
}

Autoplay::Outcome Autoplay::judgeLane(const BaseGameScene& level, const Boxes& boxes,
                                      const engine::Rect& zone) {
    for (std::size_t i = 0; i < level.characters.size(); ++i) {
        Enity* character = level.characters[i];
        if (character->isDeath()) continue;
        float offset = 0;
        switch (judge(boxes.characters[i], zone, offset)) {
            case Judged::Nothing:
                continue;
            case Judged::Miss:
                // The tap counts a miss on it and goes on to the next character: on level 5 a
                // bat overtakes the bird ahead of it inside the zone, and only a tap that
                // passes over the bird saves the life the bat would cost.
                continue;
            case Judged::Hit:
                if (dynamic_cast<Ally*>(character)) return Outcome::Wait;
                return centred(*character, offset) ? Outcome::Tap : Outcome::Wait;
        }
    }
    Outcome outcome = Outcome::Nothing;
    for (std::size_t i = 0; i < level.items.size(); ++i) {
        Item* item = level.items[i];
        if (item->isDisappear()) continue;
        float offset = 0;
        switch (judge(boxes.items[i], zone, offset)) {
            case Judged::Nothing:
                break;
            case Judged::Miss:
                return Outcome::Wait;
            case Judged::Hit:
                if (!centred(*item, offset)) return Outcome::Wait;
                outcome = Outcome::Tap;
                break;
        }
    }
    return outcome;
}

void Autoplay::beforeStep() {
    auto& runtime = engine::Runtime::instance();
    engine::Scene* scene = runtime.runningScene();
    HUD* hud = HudProbe::hudOf(scene);
    if (runtime.isTransitioning() || !hud) {
        held = {};
        startHeld = false;
        return;
    }
    if (startHeld) {
        runtime.queueTouch(engine::TouchPhase::Ended, kStartTouch, kStartPoint);
        startHeld = false;
    }
    const std::string state = hud->stateName();
    if (state == "waiting") {
        runtime.queueTouch(engine::TouchPhase::Began, kStartTouch, kStartPoint);
        startHeld = true;
        return;
    }
    BaseGameScene* level = hud->getGameLevelScene();
    // Nothing moves between the lanes: where the characters are on the screen is worked out once.
    const bool judging = state == "playing" && level;
    if (judging) boxes_.measure(*level);
    for (int lane = 0; lane < static_cast<int>(held.size()); ++lane) {
        const auto box = HudProbe::targetBox(*hud, lane);
        if (!box) continue;
        const engine::Vec2 centre(box->midX(), box->midY());
        if (held[lane]) {
            runtime.queueTouch(engine::TouchPhase::Ended, kLaneTouch + lane, centre);
            held[lane] = false;
            continue;
        }
        if (!judging) continue;
        if (judgeLane(*level, boxes_, *box) == Outcome::Tap) {
            runtime.queueTouch(engine::TouchPhase::Began, kLaneTouch + lane, centre);
            held[lane] = true;
        }
    }
}
