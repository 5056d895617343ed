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
#include "automation/HudProbe.h"
#include "automation/JsonWriter.h"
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
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : mangled;
}

// Seconds of game time, rounded to a tenth of a millisecond so the sum of frame steps
// reads plainly.
double roundedTime(double seconds) {
    return std::round(seconds * 1e4) / 1e4;
}

}  // namespace

StateDump::StateDump() : logCursor_(engine::Log::nextIndex()) {}

std::string StateDump::sceneKind(const engine::Node* scene) {
    if (!scene) return "";
    for (const auto& [layer, kind] : kSceneLayers)
        if (scene->getChildByName(layer)) return kind;
    return "";
}

BaseGameScene* StateDump::levelOf(const engine::Node* scene) {
    return scene ? dynamic_cast<BaseGameScene*>(scene->getChildByName(BaseGameScene::kName)) : nullptr;
}

std::string StateDump::capture() {
    auto& runtime = engine::Runtime::instance();
    const engine::Scene* scene = runtime.runningScene();
    JsonWriter json;
    json.beginObject();
    json.key("frame").value(runtime.frameCount());
    json.key("time").value(roundedTime(runtime.totalTime()));
    json.key("scene");
    if (const std::string kind = sceneKind(scene); kind.empty())
        json.null();
    else
        json.value(kind);
    json.key("fading").value(runtime.isTransitioning());
    json.key("data");
    writeData(json);
    json.key("speed");
    writeSpeed(json);
    json.key("level");
    writeLevel(json, levelOf(scene));
    json.key("hud");
    HudProbe::writeHud(json, scene);
    json.key("overlays");
    HudProbe::writeOverlays(json, scene);
    json.key("audio");
    writeAudio(json);
    json.key("services");
    writeServices(json);
    json.key("log");
    writeLog(json);
    // For soak runs: what the engine holds alive, to be compared from game to game.
    json.key("engine").beginObject();
    json.key("liveObjects").value(static_cast<std::uint64_t>(engine::Ref::liveObjects()));
    json.endObject();
    json.endObject();
    return json.str();
}

void StateDump::writeData(JsonWriter& json) {
    json.beginObject();
    json.key("Level").value(GameData::Level);
    json.key("Life").value(GameData::Life);
    json.key("Heart").value(GameData::Heart);
    json.key("timeLimit").value(GameData::timeLimit);
    json.key("delayWave1").value(GameData::delayWave1);
    json.key("delayWave2").value(GameData::delayWave2);
    json.key("Fever").value(GameData::Fever);
    json.key("totalCombo").value(GameData::totalCombo);
    json.key("totalScore").value(GameData::totalScore);
    json.key("bestScore").value(GameData::bestScore);
    json.key("isStartGame").value(GameData::isStartGame);
    json.key("isWin").value(GameData::isWin);
    json.key("turnOffMusic").value(GameData::turnOffMusic);
    json.key("Mode").value(GameData::Mode);
    json.key("Perfect").value(GameData::Perfect);
    json.key("Good").value(GameData::Good);
    json.key("Miss").value(GameData::Miss);
    json.key("ultimateEnable").value(GameData::ultimateEnable);
    json.key("isFirstTimeOpen").value(GameData::isFirstTimeOpen);
    json.key("isCacheRewardVideo").value(GameData::isCacheRewardVideo);
    json.key("didCompleteReward").value(GameData::didCompleteReward);
    json.endObject();
}

void StateDump::writeSpeed(JsonWriter& json) {
    json.beginObject();
    json.key("Wolf").value(Wolf::speed);
    json.key("Fox").value(Fox::speed);
    json.key("Bat").value(Bat::speed);
    json.key("Hunter").value(Hunter::speed);
    json.key("Bird").value(Bird::speed);
    json.endObject();
}

void StateDump::writeLevel(JsonWriter& json, const BaseGameScene* level) {
    if (!level) {
        json.null();
        return;
    }
    const auto screenY = [level](const engine::Node* node) {
        return level->convertToWorldSpace(node->getPosition()).y;
    };
    json.beginObject();
    json.key("y").value(level->getPositionY());
    json.key("mapHeight").value(level->getMapHeight());
    json.key("lanes").beginArray();
    for (float x : level->positionsXToAppear) json.value(x);
    json.endArray();
    json.key("waveCount").value(level->waveCount);
    json.key("characters").beginArray();
    for (Enity* c : level->characters) {
        const engine::Rect box = c->getBoundingBox();
        json.beginObject();
        json.key("kind").value(kindOf(*c));
        json.key("x").value(c->getPositionX());
        json.key("y").value(c->getPositionY());
        json.key("screenY").value(screenY(c));
        json.key("w").value(box.size.width);
        json.key("h").value(box.size.height);
        json.key("dead").value(c->isDeath());
        json.endObject();
    }
    json.endArray();
    json.key("items").beginArray();
    for (Item* item : level->items) {
        json.beginObject();
        json.key("kind").value(kindOf(*item));
        json.key("x").value(item->getPositionX());
        json.key("y").value(item->getPositionY());
        json.key("screenY").value(screenY(item));
        json.key("gone").value(item->isDisappear());
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void StateDump::writeAudio(JsonWriter& json) {
    auto* player = LanterraAudioPlayer::getInstance();
    json.beginObject();
    json.key("music").value(player->musicStateName());
    json.key("effects").beginArray();
    for (const auto& effect : player->takePlayedEffects()) json.value(effect);
    json.endArray();
    json.endObject();
}

void StateDump::writeServices(JsonWriter& json) {
    LocalGameServices::Activity activity;
    if (auto* local = dynamic_cast<LocalGameServices*>(&Platform::gameServices()))
        activity = local->takeActivity();
    json.beginObject();
    json.key("submitted").beginArray();
    for (const auto& [board, score] : activity.submitted)
        json.beginArray().value(board).value(score).endArray();
    json.endArray();
    json.key("unlocked").beginArray();
    for (int a : activity.unlocked) json.value(a);
    json.endArray();
    json.key("opened").beginArray();
    for (const auto& view : activity.opened) json.value(view);
    json.endArray();
    json.endObject();
}

void StateDump::writeLog(JsonWriter& json) {
    json.beginArray();
    for (const auto& line : engine::Log::since(logCursor_)) json.value(line.text);
    json.endArray();
    logCursor_ = engine::Log::nextIndex();
}
