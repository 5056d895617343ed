/*
 * Builds one JSON document out of the running scene, the game's static data, the HUD probe, the
 * audio player, the game services and the log, and renders it as text. capture() drives the work:
 * it finds the screen kind and the level layer, asks one helper for each section and converts the
 * finished document last. The data, speed and level helpers only read, while the audio, services
 * and log helpers also start a new record. Calling one of those three outside capture() would
 * therefore take entries away from the next dump.
 */
#include "automation/StateDump.h"

#include <cxxabi.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "automation/CompactJson.h"
#include "automation/HudProbe.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "level/BaseGameScene.h"
#include "platform/LocalGameServices.h"
#include "platform/Platform.h"
#include "services/LanterraAudioPlayer.h"

namespace {

// The layer names that tell the screens apart, checked in this order.
const std::pair<const char*, const char*> kSceneLayers[] = {
    {"GameScene_NAME", "level"},
    {"GameMenu_NAME", "menu"},
    {"GameOver_NAME", "gameover"},
    {"GameFinish_NAME", "finish"},
};

// The class name of a game object ("Wolf", "Potion"), read from its dynamic type so that
// every kind a level adds is named without a list to keep up to date.
std::string kindOf(const engine::Node& node) {
    // The node is passed by reference, so typeid looks up the real class. For a global class Wolf
    // the raw name is "4Wolf", which demangling turns into "Wolf".
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer has to release it with
    // std::free and not with delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    // If demangling fails the raw name is used, so a kind is still written. The string is copied
    // before the buffer is freed.
    return status == 0 && name ? name.get() : mangled;
}

// Seconds of game time, rounded to a tenth of a millisecond so the sum of frame steps
// reads plainly.
double roundedTime(double seconds) {
    // For example 12.34567 becomes 123456.7, is rounded to 123457 and comes back as 12.3457.
    return std::round(seconds * 1e4) / 1e4;
}

}  // namespace

// Starting at the next index keeps lines logged before this object was made out of the first dump.
StateDump::StateDump() : logCursor_(engine::Log::nextIndex()) {}

// The first row of the table that matches wins, so a scene holding both "GameScene_NAME" and
// "GameOver_NAME" is reported as "level".
std::string StateDump::sceneKind(const engine::Node* scene) {
    if (!scene) return "";
    for (const auto& [layer, kind] : kSceneLayers)
        if (scene->getChildByName(layer)) return kind;
    return "";
}

// The cast gives null both when no child has the name and when the child with that name is of
// another class, so a result that is not null can be used as a level.
BaseGameScene* StateDump::levelOf(const engine::Node* scene) {
    return scene ? dynamic_cast<BaseGameScene*>(scene->getChildByName(BaseGameScene::kName)) : nullptr;
}

std::string StateDump::capture() {
    auto& runtime = engine::Runtime::instance();
    const engine::Scene* scene = runtime.runningScene();
    const std::string kind = sceneKind(scene);
    Json dump;
    dump["frame"] = runtime.frameCount();
    dump["time"] = CompactJson::number(roundedTime(runtime.totalTime()));
    // An unrecognised scene gets an empty Json value here, not the empty string that sceneKind()
    // returns.
    dump["scene"] = kind.empty() ? Json() : Json(kind);
    dump["fading"] = runtime.isTransitioning();
    dump["data"] = data();
    dump["speed"] = speed();
    dump["level"] = level(levelOf(scene));
    dump["hud"] = HudProbe::hud(scene);
    dump["overlays"] = HudProbe::overlays(scene);
    dump["audio"] = audio();
    dump["services"] = services();
    // The log is read after the sections above, so a line logged while they were being built still
    // lands in this dump.
    dump["log"] = log();
    // For soak runs: what the engine holds alive, to be compared from game to game.
    dump["engine"] = {{"liveObjects", static_cast<std::uint64_t>(engine::Ref::liveObjects())}};
    return CompactJson::text(dump);
}

// The keys are part of the shape that scripts read, so renaming a GameData field must not change
// the key beside it.
StateDump::Json StateDump::data() {
    return {
        {"Level", GameData::Level},
        {"Life", GameData::Life},
        {"Heart", GameData::Heart},
        {"timeLimit", CompactJson::number(GameData::timeLimit)},
        {"delayWave1", CompactJson::number(GameData::delayWave1)},
        {"delayWave2", CompactJson::number(GameData::delayWave2)},
        {"Fever", GameData::Fever},
        {"totalCombo", GameData::totalCombo},
        {"totalScore", GameData::totalScore},
        {"bestScore", GameData::bestScore},
        {"isStartGame", GameData::isStartGame},
        {"isWin", GameData::isWin},
        {"turnOffMusic", GameData::turnOffMusic},
        {"Mode", GameData::Mode},
        {"Perfect", GameData::Perfect},
        {"Good", GameData::Good},
        {"Miss", GameData::Miss},
        {"ultimateEnable", GameData::ultimateEnable},
        {"isFirstTimeOpen", GameData::isFirstTimeOpen},
        {"isCacheRewardVideo", GameData::isCacheRewardVideo},
        {"didCompleteReward", GameData::didCompleteReward},
    };
}

// The speeds are statics of the classes, so they can be written even when no level is running.
StateDump::Json StateDump::speed() {
    return {
        {"Wolf", CompactJson::number(Wolf::speed)}, {"Fox", CompactJson::number(Fox::speed)},
        {"Bat", CompactJson::number(Bat::speed)},   {"Hunter", CompactJson::number(Hunter::speed)},
        {"Bird", CompactJson::number(Bird::speed)},
    };
}

// Without a level the whole section is null, so a reader must test for that before looking for
// characters or items.
StateDump::Json StateDump::level(const BaseGameScene* level) {
    if (!level) return nullptr;
    // Positions are relative to the level layer, which scrolls. With the layer at y -500, a
    // character at y 800 has screenY 300, provided nothing else transforms it.
    const auto screenY = [level](const engine::Node* node) {
        return level->convertToWorldSpace(node->getPosition()).y;
    };
    Json lanes = Json::array();
    for (float x : level->positionsXToAppear) lanes.push_back(CompactJson::number(x));
    Json characters = Json::array();
    // A killed character that is still in the list is written with "dead" true and not skipped, so
    // the length of the array is not the number of living ones.
    for (Enity* c : level->characters) {
        const engine::Rect box = c->getBoundingBox();
        characters.push_back({
            {"kind", kindOf(*c)},
            {"x", CompactJson::number(c->getPositionX())},
            {"y", CompactJson::number(c->getPositionY())},
            {"screenY", CompactJson::number(screenY(c))},
            {"w", CompactJson::number(box.size.width)},
            {"h", CompactJson::number(box.size.height)},
            {"dead", c->isDeath()},
        });
    }
    Json items = Json::array();
    // Items follow the same rule: one that has disappeared stays in the array, marked "gone", for
    // as long as the level lists it.
    for (Item* item : level->items) {
        items.push_back({
            {"kind", kindOf(*item)},
            {"x", CompactJson::number(item->getPositionX())},
            {"y", CompactJson::number(item->getPositionY())},
            {"screenY", CompactJson::number(screenY(item))},
            {"gone", item->isDisappear()},
        });
    }
    return {
        {"y", CompactJson::number(level->getPositionY())},
        {"mapHeight", CompactJson::number(level->getMapHeight())},
        {"lanes", std::move(lanes)},
        {"waveCount", level->waveCount},
        {"characters", std::move(characters)},
        {"items", std::move(items)},
    };
}

StateDump::Json StateDump::audio() {
    auto* player = LanterraAudioPlayer::getInstance();
    Json effects = Json::array();
    // Taking the effects is what starts the next record, so they must be taken once for each dump.
    for (const auto& effect : player->takePlayedEffects()) effects.push_back(effect);
    return {{"music", player->musicStateName()}, {"effects", std::move(effects)}};
}

StateDump::Json StateDump::services() {
    LocalGameServices::Activity activity;
    // With any other implementation of the services the cast gives null, and the section is
    // written from a default Activity so that its keys are still there.
    if (auto* local = dynamic_cast<LocalGameServices*>(&Platform::gameServices()))
        activity = local->takeActivity();
    Json submitted = Json::array();
    // Each submission becomes a pair in the order board, score.
    for (const auto& [board, score] : activity.submitted) submitted.push_back(Json::array({board, score}));
    return {
        {"submitted", std::move(submitted)},
        {"unlocked", activity.unlocked},
        {"opened", activity.opened},
    };
}

StateDump::Json StateDump::log() {
    Json lines = Json::array();
    // The lines have to be read before the cursor moves: with the cursor already at the next index
    // there would be nothing left to return.
    for (const auto& line : engine::Log::since(logCursor_)) lines.push_back(line.text);
    logCursor_ = engine::Log::nextIndex();
    return lines;
}
