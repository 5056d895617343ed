/*
 * Sets up level 2 and supplies the spawn step that the later levels reuse with tables of their
 * own. A step first checks whether the layer has scrolled far enough to end spawning, then may
 * drop an item, then places one or two characters above the visible area. waveCount carries the
 * phase between steps: at 0 to 4 a step is an opening one, at 5 it draws from the later mix.
 * Everything is picked through engine::Random, so under a fixed seed the order of the draws
 * decides what appears.
 */
#include "level/GameLevel2Scene.h"

#include <engine/Log.h>
#include <engine/Random.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "items/Lightning.h"
#include "items/Potion.h"

namespace {

constexpr const char* kTag = "GameScene";

using Kind = GameLevel2Scene::Kind;

// Of the eleven draws 0 to 10 five are odd, so a wolf comes 5 times in 11 and a hunter 6 times.
Kind opening(int draw) {
    return draw % 2 != 0 ? Kind::Wolf : Kind::Hunter;
}

Kind single(int draw) {
    return draw % 2 != 0 ? Kind::Hunter : Kind::Wolf;
}

}  // namespace

engine::Scene* GameLevel2Scene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // When the layer fails the caller still gets a scene, only without a level in it.
    if (GameLevel2Scene* layer = create()) scene->addChild(layer);
    return scene;
}

GameLevel2Scene* GameLevel2Scene::create() {
    auto* layer = engine::make<GameLevel2Scene>();
    return layer->init() ? layer : nullptr;
}

GameLevel2Scene::~GameLevel2Scene() {
    engine::Log::debug(kTag, "Delete gamelevel 2");
}

void GameLevel2Scene::initOptions() {
    BaseGameScene::initOptions();
    // Mode 0 does not write Hunter::speed, so the hunters keep the speed they had by then.
    switch (GameData::Mode) {
        case 0:
            GameData::timeLimit = 35;
            GameData::delayWave2 = 0.7f;
            break;
        case 1:
            GameData::timeLimit = 40;
            GameData::delayWave2 = 0.5f;
            Hunter::speed = 450;
            break;
        case 2:
            GameData::timeLimit = 45;
            GameData::delayWave2 = 0.4f;
            Hunter::speed = 500;
            break;
        default:
            break;
    }
}

void GameLevel2Scene::handleEnemyState() {
    // Of the single draws 1 to 5, the odd three give a hunter and 2 and 4 a wolf. With both flags
    // false the step never sets waveCount back, so the opening runs once.
    static constexpr SpawnRules kRules{opening, 5, single, nullptr, false, false};
    spawnStep(kRules);
}

bool GameLevel2Scene::initItem() {
    if (engine::Random::integer(1, 20) % 6 != 0) return false;
    engine::Log::debug(kTag, "create item");
    Item* item = nullptr;
    if (engine::Random::integer(0, 1) == 1)
        item = Potion::create(this);
    else
        item = Lightning::create(this);
    // Drawn before the null test, so a failed create still uses up this draw and the later ones do
    // not shift.
    const float x = randomLane();
    if (!item) return false;
    const double H = engine::Runtime::instance().getDesignSize().height;
    item->setPosition(x, static_cast<float>(getScrolled() + 1.1 * H));
    items.pushBack(item);
    return true;
}

void GameLevel2Scene::spawnStep(const SpawnRules& rules) {
    const double H = engine::Runtime::instance().getDesignSize().height;
    const double Y = getScrolled();
    // With M = 5000 and H = 1000 spawning ends once Y reaches 3400. Without a map M is 0 and the
    // limit negative, so the very first step ends it.
    if (Y >= getMapHeight() - 1.6 * H) {
        stopActionByTag(kOpeningTag);
        return;
    }
    initItem();

    if (waveCount <= 4) {
        ++waveCount;
        Enity* character = makeCharacter(rules.opening(engine::Random::integer(0, 10)));
        const float x = randomLane();
        placeCharacter(character, x, static_cast<float>(Y + 1.2 * H));
        return;
    }

    const int k = engine::Random::integer(1, 10);
    // The opening phase comes back for the next five steps; this step still goes on.
    if (rules.openingReturns && (k == 5 || k == 10)) waveCount = 0;
    const float y = static_cast<float>(Y + 1.1 * H);
    if (k % 2 == 0) {
        const auto [x1, x2] = randomLanePair();
        Kind kind = Kind::Wolf;
        if (rules.pair) {
            const int r = engine::Random::integer(1, 20);
            kind = rules.pair(r);
            if (rules.pairReturnsOpening && (r == 5 || r == 10)) waveCount = 0;
        }
        placeCharacter(makeCharacter(kind), x1, y);
        placeCharacter(makeCharacter(kind), x2, y);
    } else {
        Enity* character = makeCharacter(rules.single(engine::Random::integer(1, rules.singleDraws)));
        const float x = randomLane();
        placeCharacter(character, x, y);
    }
}

Enity* GameLevel2Scene::makeCharacter(Kind kind) {
    switch (kind) {
        case Kind::Wolf:
            return Wolf::create(this);
        case Kind::Fox:
            return Fox::create(this);
        case Kind::Bat:
            return Bat::create(this);
        case Kind::Bird:
            return Bird::create(this);
        case Kind::Hunter:
            return Hunter::create(this);
    }
    // Reached only by a value outside Kind; placeCharacter does nothing with the null.
    return nullptr;
}

void GameLevel2Scene::update(float dt) {
    items.eraseIf([](Item* item) { return item->isDisappear(); });
    BaseGameScene::update(dt);
}
