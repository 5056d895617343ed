/*
 * Runs a level by moving its own layer down, spawning wolves above the visible part and judging
 * taps against what is on the path. The lanes must be set before startGame, whose actions drive
 * the scroll and the spawning, while update sweeps out the dead and looks for the end. Taps arrive
 * through checkIfenemyOnTap, which leaves geometry, score and combo to interactsWithEnemy. The
 * opening action's tag is shared state: while it runs, an empty path does not end the level.
 */
#include "level/BaseGameScene.h"

#include <array>
#include <cmath>

#include <engine/Log.h>
#include <engine/Random.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "characters/Wolf.h"
#include "level/LevelFrames.h"
#include "services/LanterraAudioPlayer.h"

namespace {

constexpr const char* kTag = "GameScene";

// Points for a Perfect and a Good, by mode (easy, medium, hard).
constexpr std::array<std::int32_t, 3> kPerfectPoints{10, 15, 20};
constexpr std::array<std::int32_t, 3> kGoodPoints{5, 10, 15};

// Clamps the mode to the tables' three entries: -1 gives 0 and 5 gives 2.
std::size_t modeIndex() {
    if (GameData::Mode <= 0) return 0;
    return GameData::Mode >= 2 ? 2 : static_cast<std::size_t>(GameData::Mode);
}

}  // namespace

engine::Scene* BaseGameScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (BaseGameScene* layer = create()) scene->addChild(layer, 5);
    return scene;
}

BaseGameScene* BaseGameScene::create() {
    auto* layer = engine::make<BaseGameScene>();
    return layer->init() ? layer : nullptr;
}

bool BaseGameScene::init() {
    if (!engine::Layer::init()) return false;
    setName(kName);
    // Every frame the level draws with that no sheet has is named now, as it loads.
    LevelFrames::report(GameData::Level);
    initOptions();
    return true;
}

BaseGameScene::~BaseGameScene() {
    engine::Log::debug(kTag, "Delete GameScene");
    characters.clear();
    positionsXToAppear.clear();
}

void BaseGameScene::initOptions() {
    // Modes 1 and 2 overwrite these shared values before any wolf is made; another mode plays with
    // whatever they hold.
    if (GameData::Mode == 1) {
        GameData::delayWave1 = 0.8f;
        GameData::delayWave2 = 0.6f;
        Wolf::speed = 400;
    } else if (GameData::Mode == 2) {
        GameData::delayWave1 = 0.8f;
        GameData::delayWave2 = 0.5f;
        Wolf::speed = 500;
    }
    GameData::isStartGame = false;
    waveCount = 0;
    gameMap = GameMap::create(this);
}

void BaseGameScene::updateCenterView() {}

// The layer moves down as the level advances, so at y = -900 the screen's bottom edge is at 900 in
// layer space. Spawn heights build on this value.
float BaseGameScene::getScrolled() const {
    return std::abs(getPositionY());
}

float BaseGameScene::getMapHeight() const {
    return gameMap ? gameMap->getMapSize().y : 0.0f;
}

void BaseGameScene::startGame() {
    const double H = Layout::design().height;
    const double M = getMapHeight();
    scheduleUpdate();

    // With H = 960 and M = 9600 the scroll ends at 1056 - 9600 = -8544, a tenth of a screen short
    // of the map's end; update covers the rest when the level is won.
    engine::Action* scroll = engine::MoveTo::create(
        GameData::timeLimit, engine::Vec2(getPositionX(), static_cast<float>(1.1 * H - M)));
    scroll->setTag(kScrollTag);
    runAction(scroll);

    // The steps go through the virtual call, so a later level's own spawn step runs.
    const float d1 = GameData::delayWave1;
    // The delays are copied here, so a later change in GameData does not alter a level already
    // started.
    const float d2 = GameData::delayWave2;
    // Makes a new action for each place that needs one, as the opening and the endless loop both
    // use it.
    auto spawn = [this] { return engine::CallFunc::create([this] { handleEnemyState(); }); };
    // With d1 = 0.8 the five spawns come at about 0, 0.8, 1.6, 2.4 and 3.2 s. The repeat ends at
    // 4.0 s, and the extra delay puts the sixth at 4.8 s.
    engine::Action* opening = engine::Sequence::create(
        {engine::Repeat::create(engine::Sequence::create({spawn(), engine::DelayTime::create(d1)}), 5),
         engine::DelayTime::create(d1), engine::CallFunc::create([this, spawn, d2] {
             // The first continuous step comes in the frame the opening ends (an action started
             // now would first step in the next frame), so a player who has cleared the path
             // does not see the level end between the two phases.
             handleEnemyState();
             // The delay comes first because a spawn has just been made in this same call.
             runAction(engine::RepeatForever::create(
                 engine::Sequence::create({engine::DelayTime::create(d2), spawn()})));
         })});
    opening->setTag(kOpeningTag);
    runAction(opening);
}

void BaseGameScene::handleEnemyState() {
    const double H = Layout::design().height;
    const double Y = getScrolled();
    // Spawning stops 1.4 screens before the map's end: with H = 960 and M = 9600, from 9600 - 1344
    // = 8256 on. The opening is stopped as well, since update would otherwise go on waiting for
    // it. The endless loop still calls in, but returns here.
    if (Y >= getMapHeight() - 1.4 * H) {
        stopActionByTag(kOpeningTag);
        return;
    }
    // Counts 0 to 4 give the five single wolves of the opening; the counter then rests at 5 and
    // the branch below takes over.
    if (waveCount <= 4) {
        ++waveCount;
        const float x = randomLane();
        placeCharacter(Wolf::create(this), x, static_cast<float>(Y + 1.2 * H));
        return;
    }
    const float y = static_cast<float>(Y + 1.1 * H);
    // Five of the ten numbers are even, so a pair comes about half the time.
    if (engine::Random::integer(1, 10) % 2 == 0) {
        const auto [x1, x2] = randomLanePair();
        placeCharacter(Wolf::create(this), x1, y);
        placeCharacter(Wolf::create(this), x2, y);
    } else {
        const float x = randomLane();
        placeCharacter(Wolf::create(this), x, y);
    }
}

// Both bounds of the draw are included, hence size - 1. An empty list gives lane 0 instead of an
// index out of range.
float BaseGameScene::randomLane() {
    if (positionsXToAppear.empty()) return 0;
    const int last = static_cast<int>(positionsXToAppear.size()) - 1;
    return positionsXToAppear[static_cast<std::size_t>(engine::Random::integer(0, last))];
}

// Takes the first lane out of the list so the second draw cannot pick the same entry, then puts it
// back at the end. From {100, 200, 300}, drawing 200 leaves {100, 300} and finally {100, 300,
// 200}: the order changes but the lanes do not. With fewer than two lanes, both values are the
// same.
std::pair<float, float> BaseGameScene::randomLanePair() {
    if (positionsXToAppear.size() < 2) {
        const float x = randomLane();
        return {x, x};
    }
    auto& lanes = positionsXToAppear;
    const auto i = static_cast<std::size_t>(engine::Random::integer(0, static_cast<int>(lanes.size()) - 1));
    const float x1 = lanes[i];
    lanes.erase(lanes.begin() + static_cast<std::ptrdiff_t>(i));
    const auto j = static_cast<std::size_t>(engine::Random::integer(0, static_cast<int>(lanes.size()) - 1));
    const float x2 = lanes[j];
    lanes.push_back(x1);
    return {x1, x2};
}

void BaseGameScene::placeCharacter(Enity* character, float x, float y) {
    if (!character) return;
    character->setPosition(x, y);
    characters.pushBack(character);
}

void BaseGameScene::update(float) {
    // The sweep comes before the test for an empty path, so the last kill can end the level in
    // this same frame.
    characters.eraseIf([](Enity* character) { return character->isDeath(); });
    if (!characters.empty() || getActionByTag(kOpeningTag)) return;
    // From here the end runs once: no further update comes, and the scroll is stopped so that two
    // moves do not pull at the layer.
    unscheduleUpdate();
    stopAllActionsByTag(kScrollTag);
    const float endY = static_cast<float>(Layout::design().height - getMapHeight());
    // The win is flagged after the slide to the map's end, at 960 - 9600 = -8640 in the example
    // above.
    runAction(engine::Sequence::create({engine::MoveTo::create(0.3f, engine::Vec2(getPositionX(), endY)),
                                        engine::CallFunc::create([] { GameData::isWin = true; })}));
}

void BaseGameScene::checkIfenemyOnTap(engine::Node* zone) {
    if (!zone) return;
    // A character killed earlier in this frame is still listed until the next sweep; it is
    // no longer on the path, so it can neither be hit nor missed again.
    for (Enity* character : characters) {
        if (character->isDeath()) continue;
        if (interactsWithEnemy(zone, character)) {
            // One tap kills at most one character, the first in the list that is hit. A miss does
            // not end the walk, so a later character can still be hit.
            character->death();
            break;
        }
    }
    // Taking an item removes only that item from the scene, never from the list, so the
    // walk over the list stays valid.
    for (Item* item : items) {
        if (item->isDisappear()) continue;
        // There is no break here, so one tap can take several items. They go through the same
        // judgement as wolves and so count for score and combo.
        if (interactsWithEnemy(zone, item)) item->get();
    }
}

// Three outcomes: no overlap returns false without a trace, an overlap with the zone's centre
// outside the target's height counts as a miss, and the rest is a hit. The score, sound and combo
// are settled here, before the caller acts on the result.
bool BaseGameScene::interactsWithEnemy(engine::Node* zone, engine::Node* target) {
    const engine::Rect targetBox = target->getBoundingBox();
    const engine::Node* targetParent = target->getParent() ? target->getParent() : this;
    // The box's corner is in the target's parent's space and the zone's box in the zone's, so the
    // corner goes through world space to make them comparable.
    engine::Vec2 corner = targetParent->convertToWorldSpace(targetBox.origin);
    if (engine::Node* zoneParent = zone->getParent()) corner = zoneParent->convertToNodeSpace(corner);

    const engine::Rect zoneBox = zone->getBoundingBox();
    // The column starts at the target's left edge but takes the zone's width, so the target's own
    // width plays no part.
    const engine::Rect column(corner, engine::Size(zoneBox.size.width, targetBox.size.height));
    if (!column.intersectsRect(zoneBox)) return false;

    const double centre = zoneBox.midY();
    if (centre < column.minY() || centre > column.maxY()) {
        LanterraAudioPlayer::getInstance()->playMiss();
        createStatusFonts("miss.png");
        GameData::totalCombo = 0;
        engine::Log::debug(kTag, "Miss");
        GameData::Miss += 1;
        return false;
    }

    LanterraAudioPlayer::getInstance()->playHit();
    // For a column from 100 to 200 the band is 30: a centre strictly between 130 and 170 is
    // perfect, while 100 to 130 and 170 to 200, edges included, is good.
    const double band = 0.3 * column.size.height;
    const double upper = column.maxY() - band;
    const double lower = column.minY() + band;
    if (lower < centre && centre < upper) {
        GameData::totalScore += kPerfectPoints[modeIndex()];
        GameData::Perfect += 1;
        createStatusFonts("perfect.png");
    } else {
        GameData::totalScore += kGoodPoints[modeIndex()];
        GameData::Good += 1;
        createStatusFonts("good.png");
    }
    GameData::totalCombo += 1;
    return true;
}

void BaseGameScene::createStatusFonts(const std::string& frameName) {
    if (judgementBoard) judgementBoard->showJudgement(frameName);
}

// Stores just the pointer; null turns the judgement pictures off while scoring goes on. The board
// must stay alive for as long as it is set here.
void BaseGameScene::reportJudgementsTo(JudgementBoard* board) {
    judgementBoard = board;
}

// Adds a lane without checking for duplicates; the same x added twice is drawn more often and can
// put both wolves of a pair on one spot.
void BaseGameScene::setPositionXToAppear(float x) {
    positionsXToAppear.push_back(x);
}
