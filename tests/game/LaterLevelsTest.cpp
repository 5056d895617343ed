// Levels 2 to 5: what each level's set-up leaves in force while it is played, which kinds
// each spawn step can make, the opening phase coming back, the item draw and the end of
// spawning. Exact draws are reached by seeding the shared generator with a seed whose first
// values are the ones a case needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "LaterLevelFixture.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "items/Lightning.h"
#include "items/Potion.h"

namespace {

std::string kindOf(const engine::Node* node) {
    if (dynamic_cast<const Wolf*>(node)) return "Wolf";
    if (dynamic_cast<const Fox*>(node)) return "Fox";
    if (dynamic_cast<const Bat*>(node)) return "Bat";
    if (dynamic_cast<const Bird*>(node)) return "Bird";
    if (dynamic_cast<const Hunter*>(node)) return "Hunter";
    if (dynamic_cast<const Potion*>(node)) return "Potion";
    if (dynamic_cast<const Lightning*>(node)) return "Lightning";
    return "?";
}

// One draw the shared generator is to make next, with its bounds and the values wanted.
struct Draw {
    int lo, hi;
    std::function<bool(int)> wanted;
};

Draw is(int lo, int hi, int value) {
    return {lo, hi, [value](int v) { return v == value; }};
}
Draw any(int lo, int hi) {
    return {lo, hi, [](int) { return true; }};
}
// The item draw of a step that makes no item.
Draw noItem() {
    return {1, 20, [](int v) { return v % 6 != 0; }};
}

// Seeds the shared generator so that its next draws are the wanted ones.
void seedFor(const std::vector<Draw>& draws) {
    for (std::uint64_t seed = 1; seed < 5'000'000; ++seed) {
        engine::Random::seed(seed);
        const bool fits = std::all_of(draws.begin(), draws.end(), [](const Draw& d) {
            return d.wanted(engine::Random::integer(d.lo, d.hi));
        });
        if (fits) {
            engine::Random::seed(seed);
            return;
        }
    }
    FAIL() << "no seed gives these draws";
}

struct Spawned {
    std::string kind;
    float x, y;
};

struct StepResult {
    std::vector<Spawned> characters;
    std::vector<Spawned> items;
};

// Runs one spawn step and reports what it appended.
StepResult spawnStep(BaseGameScene* layer) {
    const std::size_t characters = layer->characters.size();
    const std::size_t items = layer->items.size();
    layer->handleEnemyState();
    StepResult result;
    for (std::size_t i = characters; i < layer->characters.size(); ++i) {
        const Enity* c = layer->characters[i];
        result.characters.push_back({kindOf(c), c->getPositionX(), c->getPositionY()});
    }
    for (std::size_t i = items; i < layer->items.size(); ++i) {
        const Item* item = layer->items[i];
        result.items.push_back({kindOf(item), item->getPositionX(), item->getPositionY()});
    }
    return result;
}

bool isLane(float x) {
    const auto& lanes = LaterLevelFixture::kLanes;
    return std::find(lanes.begin(), lanes.end(), x) != lanes.end();
}

class LaterLevelsTest : public LaterLevelFixture {
protected:
    // A layer for the level with its lanes, scrolled by Y, not running.
    BaseGameScene* layerAt(int level, int mode, float scrolled = 0) {
        BaseGameScene* layer = buildLayer(level, mode);
        for (float x : kLanes) layer->setPositionXToAppear(x);
        layer->setPositionY(-scrolled);
        held_.push_back(layer);
        return layer;
    }

    // Finishes the fade that is running and the release of the scene it left.
    static void finishFade() {
        auto& runtime = engine::Runtime::instance();
        for (int i = 0; i < 120 && runtime.isTransitioning(); ++i) runtime.stepFrame();
        runtime.stepFrame();
    }

private:
    std::vector<engine::Ptr<BaseGameScene>> held_;
};

struct Tuning {
    float timeLimit, d1, d2, wolf, fox, bat, hunter;
};

// What each level leaves in force, by mode, for a game played from level 1.
const Tuning kTuning[5][3] = {
    {{25, 1.0f, 0.7f, 300, 300, 500, 400},
     {25, 0.8f, 0.6f, 400, 300, 500, 400},
     {25, 0.8f, 0.5f, 500, 300, 500, 400}},
    {{35, 1.0f, 0.7f, 300, 300, 500, 400},
     {40, 0.8f, 0.5f, 400, 300, 500, 450},
     {45, 0.8f, 0.4f, 500, 300, 500, 500}},
    {{40, 0.8f, 0.8f, 400, 300, 500, 400},
     {45, 0.8f, 0.6f, 500, 400, 500, 450},
     {50, 0.8f, 0.6f, 550, 500, 500, 500}},
    {{45, 0.8f, 0.8f, 400, 300, 500, 400},
     {50, 0.8f, 0.6f, 500, 400, 500, 450},
     {55, 0.8f, 0.6f, 550, 500, 500, 500}},
    {{60, 0.8f, 0.8f, 400, 300, 500, 400},
     {65, 0.8f, 0.6f, 500, 400, 600, 450},
     {70, 0.8f, 0.6f, 550, 500, 700, 500}},
};

void expectTuning(int level, int mode, const std::string& when) {
    SCOPED_TRACE(when);
    const Tuning& t = kTuning[level - 1][mode];
    EXPECT_FLOAT_EQ(GameData::timeLimit, t.timeLimit);
    EXPECT_FLOAT_EQ(GameData::delayWave1, t.d1);
    EXPECT_FLOAT_EQ(GameData::delayWave2, t.d2);
    EXPECT_FLOAT_EQ(Wolf::speed, t.wolf);
    EXPECT_FLOAT_EQ(Fox::speed, t.fox);
    EXPECT_FLOAT_EQ(Bat::speed, t.bat);
    EXPECT_FLOAT_EQ(Hunter::speed, t.hunter);
    EXPECT_FLOAT_EQ(Bird::speed, 400);
}

bool logged(std::uint64_t from, const std::string& text) {
    for (const auto& line : engine::Log::since(from))
        if (line.text == text) return true;
    return false;
}

// Through the real fades, in the order the HUD changes scenes: on to the next level, replays
// of levels 3 to 5, and a new game from level 5. The scene being left is destroyed only after
// the next one was set up, and that must not change the values the next level wrote.
TEST_F(LaterLevelsTest, EachLevelPlaysWithTheValuesItsSetUpWrote) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        auto& runtime = engine::Runtime::instance();
        GameData::Mode = mode;
        GameData::reset();
        runtime.runWithScene(buildScene(1, mode));
        runtime.stepFrame();
        expectTuning(1, mode, "level 1");

        for (int level : {2, 3, 3, 4, 4, 5, 5}) {
            const int left = GameData::Level;
            const std::uint64_t from = engine::Log::nextIndex();
            runtime.replaceSceneWithFade(buildScene(level, mode));
            finishFade();
            const std::string when =
                "level " + std::to_string(level) + " after level " + std::to_string(left);
            expectTuning(level, mode, when);
            // The values were read after the layer left behind was gone.
            EXPECT_TRUE(logged(from, "Delete GameScene")) << when;
        }

        GameData::reset();
        runtime.replaceSceneWithFade(buildScene(1, mode));
        finishFade();
        expectTuning(1, mode, "a new game after level 5");
    }
}

TEST_F(LaterLevelsTest, DestroyingALayerLogsEachLevelOfItsChainInOrder) {
    engine::Ptr<BaseGameScene> layer = buildLayer(4, 2);
    const std::uint64_t from = engine::Log::nextIndex();
    layer.reset();
    engine::Ref::drainReleasePool();
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::since(from))
        if (line.text.rfind("Delete", 0) == 0) lines.push_back(line.text);
    const std::vector<std::string> expected{"Delete gamelevel 4", "Delete gamelevel 3", "Delete gamelevel 2",
                                            "Delete GameScene", "Delete Map!"};
    EXPECT_EQ(lines, expected);
}

// Level 3 starts from level 1's set-up, not level 2's, yet hunters keep level 2's speed.
TEST_F(LaterLevelsTest, LevelThreeKeepsTheHunterSpeedOfLevelTwo) {
    engine::Ptr<BaseGameScene> two = buildLayer(2, 2);
    EXPECT_FLOAT_EQ(GameData::delayWave2, 0.4f);
    engine::Ptr<BaseGameScene> three = buildLayer(3, 2);
    EXPECT_FLOAT_EQ(Wolf::speed, 550);
    EXPECT_FLOAT_EQ(Hunter::speed, 500);
    EXPECT_FLOAT_EQ(GameData::delayWave2, 0.6f);
}

// Many seeded steps per level: the kinds each kind of step makes, and nothing else.
TEST_F(LaterLevelsTest, EachLevelMakesOnlyItsOwnKinds) {
    struct Case {
        int level;
        std::set<std::string> opening, single, pair;
    };
    const Case cases[] = {
        {2, {"Wolf", "Hunter"}, {"Wolf", "Hunter"}, {"Wolf"}},
        {3, {"Fox", "Hunter"}, {"Fox", "Hunter"}, {"Fox", "Wolf"}},
        {4, {"Bird", "Fox"}, {"Bird", "Fox", "Hunter"}, {"Fox", "Wolf"}},
        {5, {"Bird", "Bat"}, {"Bird", "Fox", "Hunter", "Bat"}, {"Fox", "Bat", "Wolf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        engine::Random::seed(1000 + static_cast<std::uint64_t>(c.level));
        BaseGameScene* layer = layerAt(c.level, c.level % 3, 200);
        const float openingY = 200 + 1.2f * H;
        const float laterY = 200 + 1.1f * H;
        std::set<std::string> opening, single, pair, items;
        int openingSteps = 0;
        for (int i = 0; i < 800; ++i) {
            const StepResult step = spawnStep(layer);
            for (const Spawned& item : step.items) {
                items.insert(item.kind);
                EXPECT_TRUE(isLane(item.x));
                EXPECT_FLOAT_EQ(item.y, laterY);
            }
            ASSERT_FALSE(step.characters.empty());
            ASSERT_LE(step.characters.size(), 2u);
            for (const Spawned& s : step.characters) EXPECT_TRUE(isLane(s.x));
            if (step.characters.size() == 2) {
                pair.insert(step.characters[0].kind);
                EXPECT_EQ(step.characters[0].kind, step.characters[1].kind);
                EXPECT_NE(step.characters[0].x, step.characters[1].x);
                EXPECT_FLOAT_EQ(step.characters[0].y, laterY);
                EXPECT_FLOAT_EQ(step.characters[1].y, laterY);
            } else if (step.characters[0].y == openingY) {
                opening.insert(step.characters[0].kind);
                ++openingSteps;
            } else {
                single.insert(step.characters[0].kind);
                EXPECT_FLOAT_EQ(step.characters[0].y, laterY);
            }
        }
        EXPECT_EQ(opening, c.opening);
        EXPECT_EQ(single, c.single);
        EXPECT_EQ(pair, c.pair);
        EXPECT_EQ(items, (std::set<std::string>{"Potion", "Lightning"}));
        std::vector<float> lanes = layer->positionsXToAppear;
        std::sort(lanes.begin(), lanes.end());
        EXPECT_TRUE(std::equal(lanes.begin(), lanes.end(), kLanes.begin(), kLanes.end()));
        // Only levels 3 to 5 bring the opening phase back.
        if (c.level == 2)
            EXPECT_EQ(openingSteps, 5);
        else
            EXPECT_GT(openingSteps, 5);
    }
}

TEST_F(LaterLevelsTest, OpeningStepsPickTheKindByTheOddnessOfTheDraw) {
    const std::pair<const char*, const char*> kinds[] = {
        {"Wolf", "Hunter"}, {"Fox", "Hunter"}, {"Bird", "Fox"}, {"Bird", "Bat"}};
    for (int level = 2; level <= 5; ++level) {
        for (int draw = 0; draw <= 10; ++draw) {
            SCOPED_TRACE("level " + std::to_string(level) + " draw " + std::to_string(draw));
            BaseGameScene* layer = layerAt(level, 0);
            seedFor({noItem(), is(0, 10, draw), any(0, 3)});
            const StepResult step = spawnStep(layer);
            ASSERT_EQ(step.characters.size(), 1u);
            const auto& [odd, even] = kinds[level - 2];
            EXPECT_EQ(step.characters[0].kind, draw % 2 != 0 ? odd : even);
            EXPECT_FLOAT_EQ(step.characters[0].y, 1.2f * H);
            EXPECT_EQ(layer->waveCount, 1);
        }
    }
}

TEST_F(LaterLevelsTest, SingleStepsFollowTheirLevelsTable) {
    // The kind for each draw, from 1 up.
    const std::vector<std::vector<std::string>> tables = {
        {"Hunter", "Wolf", "Hunter", "Wolf", "Hunter"},
        {"Hunter", "Fox", "Hunter", "Fox", "Hunter", "Fox"},
        {"Fox",  "Hunter", "Fox",    "Bird", "Fox",  "Hunter", "Fox",    "Bird", "Fox",  "Hunter", "Fox",
         "Bird", "Fox",    "Hunter", "Fox",  "Bird", "Fox",    "Hunter", "Fox",  "Bird", "Fox"},
        {"Fox",  "Hunter", "Fox",    "Bird", "Bat",  "Hunter", "Fox",    "Bird", "Fox",  "Hunter", "Fox",
         "Bird", "Fox",    "Hunter", "Bat",  "Bird", "Fox",    "Hunter", "Fox",  "Bird", "Fox"},
    };
    for (int level = 2; level <= 5; ++level) {
        const auto& table = tables[static_cast<std::size_t>(level - 2)];
        for (std::size_t i = 0; i < table.size(); ++i) {
            const int draw = static_cast<int>(i) + 1;
            SCOPED_TRACE("level " + std::to_string(level) + " draw " + std::to_string(draw));
            BaseGameScene* layer = layerAt(level, 1, 50);
            layer->waveCount = 5;
            seedFor({noItem(), is(1, 10, 3), is(1, static_cast<int>(table.size()), draw), any(0, 3)});
            const StepResult step = spawnStep(layer);
            ASSERT_EQ(step.characters.size(), 1u);
            EXPECT_EQ(step.characters[0].kind, table[i]);
            EXPECT_FLOAT_EQ(step.characters[0].y, 50 + 1.1f * H);
            EXPECT_EQ(layer->waveCount, 5);
        }
    }
}

TEST_F(LaterLevelsTest, PairStepsFollowTheirLevelsTable) {
    for (int level = 3; level <= 5; ++level) {
        for (int r = 1; r <= 20; ++r) {
            SCOPED_TRACE("level " + std::to_string(level) + " r " + std::to_string(r));
            BaseGameScene* layer = layerAt(level, 2);
            layer->waveCount = 5;
            seedFor({noItem(), is(1, 10, 4), any(0, 3), any(0, 2), is(1, 20, r)});
            const StepResult step = spawnStep(layer);
            ASSERT_EQ(step.characters.size(), 2u);
            std::string expected = "Wolf";
            if (r % 4 == 0)
                expected = "Fox";
            else if (level == 5 && r % 5 == 0)
                expected = "Bat";
            EXPECT_EQ(step.characters[0].kind, expected);
            EXPECT_EQ(step.characters[1].kind, expected);
            // Level 5's pair draw of 5 or 10 brings the opening back; 15 does not.
            EXPECT_EQ(layer->waveCount, level == 5 && (r == 5 || r == 10) ? 0 : 5);
        }
    }
}

// Level 2's pair is two wolves with no draw for the kind: the step uses exactly the item,
// step and two lane draws, so a seeded run stays in step with its replay.
TEST_F(LaterLevelsTest, LevelTwoPairsAreTwoWolvesWithoutAKindDraw) {
    BaseGameScene* layer = layerAt(2, 0);
    layer->waveCount = 5;
    seedFor({noItem(), is(1, 10, 6), any(0, 3), any(0, 2)});
    const std::uint64_t seed = engine::Random::currentSeed();
    const StepResult step = spawnStep(layer);
    const int next = engine::Random::integer(0, 1'000'000);
    ASSERT_EQ(step.characters.size(), 2u);
    EXPECT_EQ(step.characters[0].kind, "Wolf");
    EXPECT_EQ(step.characters[1].kind, "Wolf");

    engine::Random::seed(seed);
    engine::Random::integer(1, 20);
    engine::Random::integer(1, 10);
    engine::Random::integer(0, 3);
    engine::Random::integer(0, 2);
    EXPECT_EQ(engine::Random::integer(0, 1'000'000), next);
}

TEST_F(LaterLevelsTest, AStepDrawOfFiveOrTenBringsTheOpeningBackFromLevelThree) {
    for (int level = 2; level <= 5; ++level) {
        for (int k : {5, 10}) {
            SCOPED_TRACE("level " + std::to_string(level) + " k " + std::to_string(k));
            BaseGameScene* layer = layerAt(level, 1);
            layer->waveCount = 5;
            if (k == 5)
                seedFor({noItem(), is(1, 10, k), any(1, level == 2 ? 5 : level == 3 ? 6 : 21), any(0, 3)});
            else
                seedFor({noItem(), is(1, 10, k)});
            const StepResult step = spawnStep(layer);
            // The step that brings the opening back still makes its single or its pair.
            EXPECT_EQ(step.characters.size(), k == 5 ? 1u : 2u);
            EXPECT_FLOAT_EQ(step.characters[0].y, 1.1f * H);
            if (level == 2) {
                EXPECT_EQ(layer->waveCount, 5);
                continue;
            }
            EXPECT_EQ(layer->waveCount, 0);
            // The next five steps are opening steps again, then the later steps resume.
            engine::Random::seed(77);
            for (int i = 0; i < 5; ++i) {
                const StepResult again = spawnStep(layer);
                ASSERT_EQ(again.characters.size(), 1u);
                EXPECT_FLOAT_EQ(again.characters[0].y, 1.2f * H);
            }
            EXPECT_EQ(layer->waveCount, 5);
            const StepResult later = spawnStep(layer);
            ASSERT_FALSE(later.characters.empty());
            EXPECT_FLOAT_EQ(later.characters[0].y, 1.1f * H);
        }
    }
}

TEST_F(LaterLevelsTest, ThreeItemDrawsInTwentyMakeAnItem) {
    for (int a = 1; a <= 20; ++a) {
        for (int b : {0, 1}) {
            if (a % 6 != 0 && b == 1) continue;
            SCOPED_TRACE("a " + std::to_string(a) + " b " + std::to_string(b));
            BaseGameScene* layer = layerAt(3, 0, 300);
            if (a % 6 == 0)
                seedFor({is(1, 20, a), is(0, 1, b)});
            else
                seedFor({is(1, 20, a)});
            const std::uint64_t from = engine::Log::nextIndex();
            const StepResult step = spawnStep(layer);
            EXPECT_EQ(step.characters.size(), 1u);
            if (a % 6 != 0) {
                EXPECT_TRUE(step.items.empty());
                EXPECT_FALSE(logged(from, "create item"));
                continue;
            }
            ASSERT_EQ(step.items.size(), 1u);
            EXPECT_TRUE(logged(from, "create item"));
            EXPECT_EQ(step.items[0].kind, b == 1 ? "Potion" : "Lightning");
            EXPECT_TRUE(isLane(step.items[0].x));
            EXPECT_FLOAT_EQ(step.items[0].y, 300 + 1.1f * H);
            EXPECT_EQ(layer->items[0]->getParent(), layer);
            EXPECT_EQ(layer->items[0]->getLocalZOrder(), 10);
        }
    }
}

// With M = 2 H the later levels stop spawning at Y = 0.4 H (level 1 only at 0.6 H).
TEST_F(LaterLevelsTest, SpawningEndsAtTheMapHeightLessOnePointSixScreens) {
    for (int level = 2; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        BaseGameScene* layer = layerAt(level, 2);
        ASSERT_FLOAT_EQ(layer->getMapHeight(), 2 * H);
        // The first scroll position at the line, and the last one before it.
        const double line = 2.0 * H - 1.6 * H;
        float end = static_cast<float>(line);
        if (end < line) end = std::nextafter(end, 2 * H);
        layer->setPositionY(-std::nextafter(end, 0.0f));
        seedFor({is(1, 20, 6)});
        const StepResult before = spawnStep(layer);
        EXPECT_EQ(before.items.size(), 1u);
        EXPECT_EQ(before.characters.size(), 1u);

        for (float scrolled : {end, end + 200}) {
            layer->setPositionY(-scrolled);
            const int waves = layer->waveCount;
            seedFor({is(1, 20, 6)});
            const StepResult past = spawnStep(layer);
            EXPECT_TRUE(past.items.empty());
            EXPECT_TRUE(past.characters.empty());
            EXPECT_EQ(layer->waveCount, waves);
        }
    }
}

// A whole seeded level in hard mode without taps: every character and item comes from a
// step made before the end line, and the opening sequence is gone once the steps stop.
class LaterLevelRunTest : public LaterLevelFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LaterLevelRunTest, NothingComesFromAStepAtOrPastTheEndLine) {
    const int level = GetParam();
    engine::Random::seed(500 + static_cast<std::uint64_t>(level));
    BaseGameScene* layer = runLevel(level, 2);
    const double end = layer->getMapHeight() - 1.6 * H;
    layer->startGame();
    std::vector<engine::Ptr<engine::Node>> seen;
    auto fresh = [&seen](engine::Node* node) {
        if (std::any_of(seen.begin(), seen.end(), [node](const auto& p) { return p.get() == node; }))
            return false;
        seen.emplace_back(node);
        return true;
    };
    int items = 0;
    double lastSpawnAt = 0;
    const int frames = static_cast<int>((GameData::timeLimit + 3) * 60);
    for (int f = 0; f < frames && !GameData::isWin; ++f) {
        engine::Runtime::instance().stepFrame();
        // The spawn step runs after this frame's scroll, and nothing else moves the layer.
        const double scrolled = layer->getScrolled();
        bool spawned = false;
        for (Enity* c : layer->characters) spawned = fresh(c) || spawned;
        for (Item* item : layer->items)
            if (fresh(item)) {
                spawned = true;
                ++items;
            }
        if (spawned) {
            EXPECT_LT(scrolled, end);
            lastSpawnAt = scrolled;
        }
    }
    EXPECT_GT(items, 0);
    EXPECT_GT(lastSpawnAt, end - 0.05 * H);
    EXPECT_EQ(layer->getActionByTag(BaseGameScene::kOpeningTag), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, LaterLevelRunTest, ::testing::Values(2, 3, 4, 5));

TEST_F(LaterLevelsTest, EachSceneHoldsAFreshLayerAtZOrderZero) {
    for (int level = 2; level <= 5; ++level) {
        engine::Scene* scene = buildScene(level, 0);
        engine::Node* layer = scene->getChildByName(BaseGameScene::kName);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), 0);
        EXPECT_FALSE(static_cast<BaseGameScene*>(layer)->isUpdateScheduled());
        EXPECT_EQ(static_cast<BaseGameScene*>(layer)->waveCount, 0);
        EXPECT_FALSE(GameData::isStartGame);
    }
}

}  // namespace
