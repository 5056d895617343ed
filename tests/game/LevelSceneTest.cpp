// The level-1 scene: set-up by mode, spawn timing and lanes, judgement, labels, completion.

#include <algorithm>

#include "LevelTestWorld.h"
#include "level/BaseGameScene.h"
#include "level/LevelFrames.h"

namespace {

// Level 1 with its spawn steps recorded (and switchable off, to let the path clear).
class RecordingScene : public BaseGameScene {
public:
    // Unlike the plain class, the pointer is null when init() fails, so tests that use the result
    // at once rely on set-up succeeding with the pictures written by the fixture.
    static RecordingScene* create() {
        auto* layer = engine::make<RecordingScene>();
        return layer->init() ? layer : nullptr;
    }

    /// What one step made, as it stood when the step ended.
    struct Made {
        // False for a character of another kind, since the cast to Wolf then gives null.
        bool wolf;
        engine::Vec2 at;
    };
    struct Spawn {
        // Runtime clock, not time since startGame; tests subtract their own start time.
        double time;
        float scrolled;
        std::vector<Made> made;
    };

    // Runs the real step between two looks at characters: entries from the old size onward are
    // what this step made, which holds as long as a step only appends. With spawning off the base
    // step is skipped whole, so nothing is made or recorded.
    void handleEnemyState() override {
        if (!spawning) return;
        const std::size_t before = characters.size();
        // Read before the base step, so that spawn heights can be compared with the scroll they
        // were worked out from.
        const float scrolled = getScrolled();
        BaseGameScene::handleEnemyState();
        Spawn spawn{engine::Runtime::instance().totalTime(), scrolled, {}};
        for (std::size_t i = before; i < characters.size(); ++i)
            spawn.made.push_back(
                {dynamic_cast<Wolf*>(characters[i]) != nullptr, characters[i]->getPosition()});
        // A step that makes nothing is recorded too, with an empty made list.
        spawns.push_back(spawn);
    }

    using BaseGameScene::randomLanePair;

    bool spawning = true;
    std::vector<Spawn> spawns;

private:
    // The constructor is private, so engine::make needs friendship to build the object.
    friend RecordingScene* engine::make<RecordingScene>();
    RecordingScene() = default;
};

class LevelSceneTest : public LevelTestWorld {
protected:
    // The base set-up must come first: it creates the asset folder that writeLevelPictures writes
    // into and the scene and hud the tests use.
    void SetUp() override {
        LevelTestWorld::SetUp();
        addCharacterFrames();
        addFrame("zone.png", 100, 100);
        writeLevelPictures(1, 1134);  // M = 2 H
    }

    // Gives a level that is in the scene, reports to hud and knows the four lanes, but has not
    // been started. Tests can therefore call its steps by hand or set its position before calling
    // startGame.
    RecordingScene* buildLevel() {
        RecordingScene* level = RecordingScene::create();
        scene->addChild(level, 5);
        hud->serve(level);
        for (float x : lanes) level->setPositionXToAppear(x);
        return level;
    }

    /// A tap zone (100 x 100) standing on the screen at (x, y), as a target's inner sprite.
    engine::Sprite* zoneAt(float x, float y) {
        // The zone belongs to hud rather than to the level, so it keeps its place on the screen
        // when the level layer scrolls.
        engine::Sprite* zone = engine::Sprite::createWithSpriteFrameName("zone.png");
        zone->setPosition(x, y);
        hud->addChild(zone);
        return zone;
    }

    /// A plain 100 x 100 target in the level layer, centred at (x, y).
    static engine::Sprite* targetAt(BaseGameScene* level, float x, float y) {
        // Placed in layer coordinates: on the screen it stands at y minus the scrolled distance.
        engine::Sprite* target = engine::Sprite::createWithSpriteFrameName("zone.png");
        target->setPosition(x, y);
        level->addChild(target);
        return target;
    }

    // Null while no judgement is shown; a new label takes the place of the old one under the same
    // name.
    engine::Node* label() const { return hud->getChildByName("StatusFont"); }

    // Kept in ascending order, because the lane test compares it with a sorted copy of the level's
    // own list.
    const std::vector<float> lanes{100, 275, 475, 650};
};

TEST_F(LevelSceneTest, SetUpWritesTheTuningOfTheMode) {
    struct Case {
        int mode;
        float d1, d2, wolf;
    };
    for (const Case& c : {Case{0, 1.0f, 0.7f, 300}, Case{1, 0.8f, 0.6f, 400}, Case{2, 0.8f, 0.5f, 500}}) {
        SCOPED_TRACE(c.mode);
        // Clears what the case before wrote, so each expected value must come from this level's
        // set-up.
        resetGameData();
        GameData::Mode = c.mode;
        // Set to true on purpose: the check for false below then proves that set-up cleared it.
        GameData::isStartGame = true;
        BaseGameScene* level = BaseGameScene::create();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getName(), "GameScene_NAME");
        EXPECT_FLOAT_EQ(GameData::delayWave1, c.d1);
        EXPECT_FLOAT_EQ(GameData::delayWave2, c.d2);
        EXPECT_FLOAT_EQ(Wolf::speed, c.wolf);
        EXPECT_FALSE(GameData::isStartGame);
        EXPECT_EQ(level->waveCount, 0);
        ASSERT_NE(level->gameMap, nullptr);
        EXPECT_EQ(level->gameMap->getParent(), level);
        EXPECT_NEAR(level->getMapHeight(), 2 * H, 0.01f);
    }
    engine::Scene* levelScene = BaseGameScene::createScene();
    ASSERT_NE(levelScene->getChildByName("GameScene_NAME"), nullptr);
    EXPECT_EQ(levelScene->getChildByName("GameScene_NAME")->getLocalZOrder(), 5);
}

// In mode 0 the opening steps come 1.0 s apart at 0 to 4 s. The later steps start at 6 s and
// repeat every 0.7 s: 6, 6.7, 7.4. The next would be due at 8.1 s, after the 7.5 s played here.
TEST_F(LevelSceneTest, EasySpawnStepsComeOnTheirBeatAtTheirHeights) {
    RecordingScene* level = buildLevel();
    const double start = engine::Runtime::instance().totalTime();
    level->startGame();
    stepSeconds(7.5);

    const double expected[] = {0, 1, 2, 3, 4, 6, 6.7, 7.4};
    // An assertion, not an expectation, since the loop below indexes spawns by the expected count.
    ASSERT_EQ(level->spawns.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& spawn = level->spawns[i];
        // Steps can only fall on whole frames, so a time may be off by a frame; 1.5 frames is 25
        // ms.
        EXPECT_NEAR(spawn.time - start, expected[i], 1.5 * kFrame);
        const bool opening = i < 5;
        if (opening)
            EXPECT_EQ(spawn.made.size(), 1u);
        else
            EXPECT_TRUE(spawn.made.size() == 1u || spawn.made.size() == 2u);
        for (const auto& made : spawn.made) {
            EXPECT_TRUE(made.wolf);
            // Exact comparison of floats works because a lane's x is expected to reach the
            // character unchanged.
            EXPECT_NE(std::find(lanes.begin(), lanes.end(), made.at.x), lanes.end());
            // Unscrolled, that is 1360.8 for an opening step and 1247.4 for a later one, both
            // above the 1134 high screen.
            EXPECT_NEAR(made.at.y, spawn.scrolled + (opening ? 1.2f : 1.1f) * H, 0.01f);
        }
    }
    // Eight steps have run, yet the count stays at 5: it counts the opening steps only.
    EXPECT_EQ(level->waveCount, 5);
    EXPECT_EQ(level->getActionByTag(BaseGameScene::kOpeningTag), nullptr) << "the opening sequence has ended";
}

TEST_F(LevelSceneTest, SpawnHeightIsAboveTheVisibleArea) {
    RecordingScene* level = buildLevel();
    // The layer moves down as the level advances, so the scrolled distance is minus its y.
    level->setPositionY(-200);  // scrolled by 200
    // Five opening steps and two later ones, called directly. Expected heights are 200 + 1360.8 =
    // 1560.8 and 200 + 1247.4 = 1447.4.
    for (int i = 0; i < 7; ++i) level->handleEnemyState();
    for (std::size_t i = 0; i < level->spawns.size(); ++i) {
        SCOPED_TRACE(i);
        const float height = i < 5 ? 1.2f : 1.1f;
        for (const auto& made : level->spawns[i].made) EXPECT_NEAR(made.at.y, 200 + height * H, 0.01f);
    }
}

TEST_F(LevelSceneTest, PairStepsUseTwoLanesAndKeepTheLaneSet) {
    RecordingScene* level = buildLevel();
    // Skips the opening, so every step below is of the later kind that may make one or two wolves.
    level->waveCount = 5;
    int pairs = 0;
    // Whether a step makes a pair is random; 200 steps from the fixture's fixed seed give enough
    // of them for the pairs check after the loop.
    for (int i = 0; i < 200; ++i) {
        level->handleEnemyState();
        const auto& made = level->spawns.back().made;
        if (made.size() == 2) {
            ++pairs;
            EXPECT_NE(made[0].at.x, made[1].at.x);
        }
        // A copy is sorted, leaving the level's list in its own order. Choosing lanes may reorder
        // that list but must not lose or repeat a lane, or later spawns would miss lanes.
        auto sorted = level->positionsXToAppear;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, lanes);
    }
    EXPECT_GT(pairs, 0);
    for (int i = 0; i < 50; ++i) {
        const auto [x1, x2] = level->randomLanePair();
        EXPECT_NE(x1, x2);
    }
}

TEST_F(LevelSceneTest, SpawningEndsOnceTheLayerHasScrolledFarEnough) {
    RecordingScene* level = buildLevel();
    level->startGame();
    // With M = 2 H this scrolls the layer by 0.6 H, or 680.4, exactly on the limit. It is set
    // before the first frame, so the very first step must already end the opening and make no
    // wolf.
    level->setPositionY(-(2 * H - 1.4f * H));  // Y = M - 1.4 H
    step(1);
    EXPECT_EQ(level->getActionByTag(BaseGameScene::kOpeningTag), nullptr);
    EXPECT_TRUE(level->characters.empty());
}

// A zone centre from 450 to 550, both ends included, is a hit. Less than 20 from the target's
// centre at 500 is perfect, so 481 is perfect and 480 only good. At 551 the boxes still overlap
// (501 to 601 against 450 to 550), but the centre is outside, which makes it a miss.
TEST_F(LevelSceneTest, JudgementBandEdges) {
    // The target spans heights 450 to 550 of the level (not scrolled); the zone's centre line
    // is what is judged.
    struct Case {
        float centre;
        const char* label;
    };
    const Case cases[] = {
        {450, "good.png"},    {550, "good.png"},    {480, "good.png"},
        {520, "good.png"},    {481, "perfect.png"}, {519, "perfect.png"},
        {500, "perfect.png"}, {551, "miss.png"},    {449, "miss.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        resetGameData();
        // A running combo tells the outcomes apart: a hit raises it to 4, a miss drops it to 0.
        GameData::totalCombo = 3;
        RecordingScene* level = buildLevel();
        engine::Sprite* target = targetAt(level, 200, 500);
        const bool hit = level->interactsWithEnemy(zoneAt(200, c.centre), target);
        ASSERT_NE(label(), nullptr);
        EXPECT_EQ(static_cast<engine::Sprite*>(label())->getSpriteFrame(), frame(c.label));
        const bool miss = std::string(c.label) == "miss.png";
        EXPECT_EQ(hit, !miss);
        EXPECT_EQ(GameData::totalCombo, miss ? 0 : 4);
        EXPECT_EQ(GameData::Miss, miss ? 1 : 0);
        EXPECT_EQ(GameData::Perfect + GameData::Good, miss ? 0 : 1);
        // playedEffects empties the record as it reads, so each case sees just its own sound.
        EXPECT_EQ(playedEffects(),
                  std::vector<std::string>{miss ? "sound/sound_miss.mp3" : "sound/sound_hit.mp3"});
        // Takes the level and its target away before the next case builds another.
        level->removeFromParent();
    }
}

// A miss needs touching boxes. The first zone spans 400 to 500 across, beside the target's 150 to
// 250; the second spans 650 to 750 in height, above its 450 to 550. Such a tap costs no combo,
// shows no label and plays no sound.
TEST_F(LevelSceneTest, NoOverlapChangesNothing) {
    RecordingScene* level = buildLevel();
    GameData::totalCombo = 2;
    engine::Sprite* target = targetAt(level, 200, 500);
    for (engine::Vec2 at : {engine::Vec2(450, 500), engine::Vec2(200, 700)}) {
        EXPECT_FALSE(level->interactsWithEnemy(zoneAt(at.x, at.y), target));
    }
    EXPECT_EQ(label(), nullptr);
    EXPECT_EQ(GameData::totalCombo, 2);
    EXPECT_EQ(GameData::Miss, 0);
    EXPECT_EQ(GameData::totalScore, 0);
    EXPECT_TRUE(playedEffects().empty());
}

TEST_F(LevelSceneTest, JudgementFollowsTheScroll) {
    RecordingScene* level = buildLevel();
    level->setPositionY(-300);
    // Only by taking off the scroll do the two meet: 800 - 300 = 500. Compared unconverted, 750 to
    // 850 would not touch the zone's 450 to 550.
    engine::Sprite* target = targetAt(level, 200, 800);  // on the screen at 500
    EXPECT_TRUE(level->interactsWithEnemy(zoneAt(200, 500), target));
    EXPECT_EQ(GameData::Perfect, 1);
}

TEST_F(LevelSceneTest, PointsByMode) {
    struct Case {
        int mode;
        float centre;
        int points;
    };
    // A centre of 500 is perfect and 460 is good. Each harder mode adds 5 points to both.
    for (const Case& c : {Case{0, 500, 10}, Case{1, 500, 15}, Case{2, 500, 20}, Case{0, 460, 5},
                          Case{1, 460, 10}, Case{2, 460, 15}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " centre " << c.centre);
        resetGameData();
        // Set after the reset, which would undo it, and before the level is built, because set-up
        // reads the mode.
        GameData::Mode = c.mode;
        RecordingScene* level = buildLevel();
        level->interactsWithEnemy(zoneAt(200, c.centre), targetAt(level, 200, 500));
        EXPECT_EQ(GameData::totalScore, c.points);
        level->removeFromParent();
    }
}

TEST_F(LevelSceneTest, OverlappingCharactersAreJudgedMissThenHit) {
    RecordingScene* level = buildLevel();
    GameData::totalCombo = 4;
    Wolf* high = Wolf::create(level);  // 100 high: spans 560 to 660, wholly above the zone's centre
    high->setPosition(200, 610);
    // List order matters here: a hit ends the search through the characters, so the wolf to be
    // missed has to come first.
    level->characters.pushBack(high);
    Wolf* centred = Wolf::create(level);
    centred->setPosition(200, 500);
    level->characters.pushBack(centred);

    level->checkIfenemyOnTap(zoneAt(200, 510));  // its box reaches 560: it touches both wolves
    EXPECT_EQ(GameData::Miss, 1);
    EXPECT_EQ(GameData::Perfect, 1);
    // The miss took the combo from 4 to 0, then the hit made it 1; the other order would leave a
    // different count.
    EXPECT_EQ(GameData::totalCombo, 1);
    EXPECT_FALSE(high->isDeath()) << "the missed wolf keeps walking";
    EXPECT_TRUE(centred->isDeath());
    EXPECT_EQ(playedEffects(), (std::vector<std::string>{"sound/sound_miss.mp3", "sound/sound_hit.mp3"}));
    EXPECT_EQ(static_cast<engine::Sprite*>(label())->getSpriteFrame(), frame("perfect.png"));
    EXPECT_EQ(hud->getChildrenCount(), 2u) << "one zone and one label: the miss label was replaced";

    // The high wolf is still alive and is judged a second time, which brings the second miss.
    level->checkIfenemyOnTap(zoneAt(200, 510));
    EXPECT_EQ(GameData::Miss, 2) << "the dying wolf is not judged again";
    EXPECT_EQ(GameData::Perfect, 1);
}

TEST_F(LevelSceneTest, OneTapHitsOneCharacterButEveryItem) {
    RecordingScene* level = buildLevel();
    for (int i = 0; i < 2; ++i) {
        Wolf* wolf = Wolf::create(level);
        wolf->setPosition(200, 500);
        level->characters.pushBack(wolf);
    }
    // A minimal item: it takes the 100 x 100 zone picture and the common item set-up, and adds no
    // behaviour.
    struct TestItem : Item {
        static TestItem* create(engine::Node* parent) {
            auto* item = engine::make<TestItem>();
            item->initWithSpriteFrameName("zone.png");
            item->initOptions();
            parent->addChild(item, 10);
            return item;
        }
    };
    for (int i = 0; i < 2; ++i) {
        TestItem* item = TestItem::create(level);
        item->setPosition(200, 500);
        level->items.pushBack(item);
    }
    // Both wolves and both items lie exactly under the zone. The first wolf's hit shields the
    // second, while the items are all taken, giving three perfects: one wolf and two items.
    level->checkIfenemyOnTap(zoneAt(200, 500));
    EXPECT_TRUE(level->characters[0]->isDeath());
    EXPECT_FALSE(level->characters[1]->isDeath());
    EXPECT_TRUE(level->items[0]->isDisappear());
    EXPECT_TRUE(level->items[1]->isDisappear());
    // A taken item leaves the layer at once but can still be reached through the items list right
    // after the tap.
    EXPECT_EQ(level->items[0]->getParent(), nullptr);
    EXPECT_EQ(GameData::Perfect, 3);
    EXPECT_EQ(GameData::totalCombo, 3);
}

TEST_F(LevelSceneTest, LabelRisesFadesAndLeaves) {
    RecordingScene* level = buildLevel();
    level->createStatusFonts("good.png");
    engine::Node* first = label();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), engine::Vec2(0.5f * W, 0.4f * H));
    EXPECT_EQ(first->getLocalZOrder(), 10);
    // 18 frames are 0.3 s, in which the label climbs 0.2 H, from 453.6 to 680.4.
    step(18);
    EXPECT_NEAR(first->getPositionY(), 0.6f * H, 0.01f);
    // first must not be used after this call, since the label it points to has been replaced.
    level->createStatusFonts("miss.png");
    EXPECT_EQ(hud->getChildrenCount(), 1u) << "the first label is gone at once";
    // 37 frames, just over 0.6 s, outlast the second label's whole life.
    step(37);
    EXPECT_EQ(label(), nullptr);
}

TEST_F(LevelSceneTest, LabelWithoutHudIsSkipped) {
    RecordingScene* level = buildLevel();
    // On leaving the scene the layer tells the level to report to nobody, so the call below finds
    // no board to show on. Reaching the end is the whole check.
    hud->removeFromParent();
    level->createStatusFonts("good.png");
    SUCCEED();
}

TEST_F(LevelSceneTest, CompletionWaitsForTheOpeningSequence) {
    RecordingScene* level = buildLevel();
    const double start = engine::Runtime::instance().totalTime();
    level->startGame();
    // Every wolf dies as soon as it comes; while the opening runs the level is not complete.
    while (engine::Runtime::instance().totalTime() - start < 5.9) {
        // Walking the list while killing is fine because death() leaves it unchanged; the dead are
        // dropped by the level's next update.
        for (Enity* wolf : level->characters)
            if (!wolf->isDeath()) wolf->death();
        step(1);
        ASSERT_FALSE(GameData::isWin);
        ASSERT_TRUE(level->isUpdateScheduled());
        ASSERT_NE(level->getActionByTag(BaseGameScene::kScrollTag), nullptr);
    }
    // A later spawn step is due at 6 s, just as the opening ends; its wolves would keep the path
    // occupied and delay completion.
    level->spawning = false;
    step(1);
    while (level->getActionByTag(BaseGameScene::kOpeningTag)) step(1);
    const double cleared = engine::Runtime::instance().totalTime() - start;
    EXPECT_NEAR(cleared, 6.0, 1.5 * kFrame);
    // Completion has two stages. First updates and scrolling stop while isWin stays false; then
    // the layer moves to its final place, and only after those 0.3 s (18 frames) is isWin set.
    EXPECT_FALSE(level->isUpdateScheduled());
    EXPECT_EQ(level->getActionByTag(BaseGameScene::kScrollTag), nullptr);
    EXPECT_FALSE(GameData::isWin);
    step(18);
    EXPECT_TRUE(GameData::isWin);
    // The house's top is at 2 H in the layer, so y = -1134 shows it at 2268 - 1134 = 1134, the
    // screen's height.
    EXPECT_NEAR(level->getPositionY(), H - 2 * H, 0.01f)
        << "the house's top edge meets the top of the screen";
}

// Leaving the list and leaving the layer are separate: a dead wolf no longer counts as a
// character, yet stays a child so that its death can play out. The running opening keeps the
// emptied level from completing.
TEST_F(LevelSceneTest, DeadCharactersLeaveTheListOnTheNextUpdate) {
    RecordingScene* level = buildLevel();
    level->spawning = false;
    level->startGame();
    Wolf* wolf = Wolf::create(level);
    wolf->setPosition(100, 1500);
    level->characters.pushBack(wolf);
    step(1);
    ASSERT_EQ(level->characters.size(), 1u);
    wolf->death();
    step(1);
    EXPECT_TRUE(level->characters.empty());
    EXPECT_EQ(wolf->getParent(), level) << "still flying away";
}

TEST_F(LevelSceneTest, ItemFallsAtItsSpeedAndIsLostAtTheBottomForFree) {
    struct Drop : Item {
        static Drop* create(engine::Node* parent) {
            auto* item = engine::make<Drop>();
            item->initWithSpriteFrameName("zone.png");
            item->initOptions();
            parent->addChild(item, 10);
            return item;
        }
    };
    RecordingScene* level = buildLevel();
    level->setPositionY(-400);  // the bottom edge is at 400 in the layer
    GameData::Life = 4;
    // The Ptr keeps the item alive after it leaves its parent, so its state can still be read
    // below.
    engine::Ptr<Drop> item = Drop::create(level);
    item->setPosition(100, 560);
    // 30 frames at 300 a second is a fall of 150, from 560 to 410. The item's lower edge is
    // already below 400, but its position decides, so it is not lost yet.
    step(30);
    EXPECT_NEAR(item->getPositionY(), 410, 0.01f);
    EXPECT_FALSE(item->isDisappear());
    // Three more frames of 5 each bring it to 395, past the bottom edge at 400.
    step(3);
    EXPECT_TRUE(item->isDisappear());
    EXPECT_EQ(item->getParent(), nullptr);
    EXPECT_EQ(GameData::Life, 4);

    engine::Ptr<Drop> taken = Drop::create(level);
    taken->setPosition(100, 900);
    // The other way out: taking an item ends in the same state as losing it.
    taken->get();
    EXPECT_TRUE(taken->isDisappear());
    EXPECT_EQ(taken->getParent(), nullptr);
}

TEST_F(LevelSceneTest, DestructionIsLogged) {
    // Marks the log's present end, so that lines from earlier levels cannot satisfy the checks.
    const std::uint64_t from = engine::Log::nextIndex();
    RecordingScene* level = buildLevel();
    hud->removeFromParent();  // the layer over the level goes with it, as a HUD does
    // The hud holds a counted reference to the level; had it stayed, removing the level here would
    // not destroy it.
    level->removeFromParent();
    step(1);
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::since(from)) lines.push_back(line.text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Delete GameScene"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Delete Map!"), lines.end());
}

}  // namespace

namespace {

// A sheet without the frames a level draws with: each missing name is told once, as the level
// loads (not later, and not again as enemies spawn), and the level spawns what it can: a wolf
// missing its first walk frame walks on its others.
TEST_F(LevelSceneTest, MissingFramesAreToldOnceAtLoadAndTheLevelSpawnsWhatItCan) {
    struct Case {
        const char* what;
        std::vector<std::string> removed;
        bool wolvesSpawn;
    };
    const Case cases[] = {
        {"no wolf frames",
         {"wolf_walk_1.png", "wolf_walk_2.png", "wolf_walk_3.png", "wolf_walk_4.png"},
         false},
        {"no first wolf frame", {"wolf_walk_1.png"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the frames registered by SetUp, then puts back all that level 1 needs except the
        // removed ones.
        engine::SpriteFrameCache::instance().removeAll();
        for (const std::string& name : LevelFrames::needed(1))
            if (std::find(c.removed.begin(), c.removed.end(), name) == c.removed.end())
                addFrame(name, 100, 100);
        resetGameData();
        const std::uint64_t from = engine::Log::nextIndex();
        BaseGameScene* level = BaseGameScene::create();
        ASSERT_NE(level, nullptr);
        // Counts the log lines from a given index that name one of the removed frames, matching
        // the full text of the message.
        const auto countAt = [&](std::uint64_t since) {
            std::size_t n = 0;
            for (const auto& line : engine::Log::since(since))
                for (const std::string& name : c.removed) n += line.text == "no sprite frame named " + name;
            return n;
        };
        EXPECT_EQ(countAt(from), c.removed.size()) << "each missing frame is named once at load";
        EXPECT_EQ(LevelFrames::report(1), c.removed.size());
        scene->addChild(level);
        // Taken after report(), so that whatever it logs is not counted as told during play.
        const std::uint64_t afterLoad = engine::Log::nextIndex();
        level->startGame();
        // Long enough for several opening steps, each of which asks for wolf frames again.
        stepSeconds(4);
        EXPECT_EQ(countAt(afterLoad), 0u) << "told again while playing";
        EXPECT_EQ(!level->characters.empty(), c.wolvesSpawn);
        level->removeFromParent();
    }
}

}  // namespace
