// The characters: descent, bottom edge, fly-away, the fox's knock-back, states and the girl.

#include <functional>

#include "LevelTestWorld.h"
#include "characters/Death.h"
#include "characters/RedHood.h"
#include "characters/Walk.h"

namespace {

// Adds a layer to the level's scene and registers the character frames, so characters can be
// created on the layer and watched frame by frame. Their positions are in the layer's coordinates:
// moving the layer down by 500 raises the bottom edge to 500 for them.
class CharacterTest : public LevelTestWorld {
protected:
    void SetUp() override {
        LevelTestWorld::SetUp();
        addCharacterFrames();
        path = engine::Layer::create();
        scene->addChild(path, 5);
    }

    /// The scrolling layer the enemies walk in (at the origin: the bottom edge is y = 0).
    engine::Layer* path = nullptr;
};

// One row per walking character, so a single test can loop over them. The speed is in points per
// second, z is the local z-order, and enemy tells whether passing the bottom edge costs a life.
// The function member hides the different static create functions behind one Enity pointer.
struct Kind {
    const char* name;
    std::function<Enity*(engine::Node*)> create;
    float speed;
    float scaleX, scaleY;
    int z;
    bool enemy;
    const char* deathFrame;
};

// For the three enemies a life is lost when they get past the bottom; for the two allies, Bird and
// Hunter, when they are killed.
const Kind kKinds[] = {
    {"Wolf", [](engine::Node* p) { return Wolf::create(p); }, 300, 1.1f, 1.0f, 3, true, "wolf_death.png"},
    {"Fox", [](engine::Node* p) { return Fox::create(p); }, 300, 1.8f, 1.6f, 3, true, "fox_death.png"},
    {"Bat", [](engine::Node* p) { return Bat::create(p); }, 500, 2.0f, 1.6f, 4, true, "bat_death.png"},
    {"Bird", [](engine::Node* p) { return Bird::create(p); }, 400, 2.0f, 1.5f, 10, false, "bird_death.png"},
    {"Hunter", [](engine::Node* p) { return Hunter::create(p); }, 400, 1.5f, 1.2f, 2, false,
     "sister_death.png"},
};

TEST_F(CharacterTest, EachKindIsBuiltWalkingAndDescendsAtItsSpeed) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Enity* character = kind.create(path);
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->getParent(), path);
        EXPECT_EQ(character->getLocalZOrder(), kind.z);
        EXPECT_FLOAT_EQ(character->getScaleX(), kind.scaleX);
        EXPECT_FLOAT_EQ(character->getScaleY(), kind.scaleY);
        EXPECT_FALSE(character->isDeath());
        // The descent is no action but comes from the scheduled update, so the walk animation is
        // the only one counted.
        EXPECT_EQ(character->getNumberOfRunningActions(), 1u) << "the endless walk";
        character->setPosition(100, 1000);
        step(30);
        // 30 frames are half a second: a wolf at 300 points a second goes from 1000 to 850, a bat
        // at 500 to 750.
        EXPECT_NEAR(character->getPositionY(), 1000 - 0.5f * kind.speed, 0.01f);
        EXPECT_FLOAT_EQ(character->getPositionX(), 100);
    }
}

TEST_F(CharacterTest, MissingFirstFrameGivesNoCharacter) {
    engine::SpriteFrameCache::instance().removeAll();
    EXPECT_EQ(Wolf::create(path), nullptr);
    EXPECT_EQ(Hunter::create(path), nullptr);
    EXPECT_EQ(RedHood::create(hud), nullptr);
    // A failed create must not leave a half-built child on the layer.
    EXPECT_EQ(path->getChildrenCount(), 0u);
}

TEST_F(CharacterTest, BottomEdgeCostsALifeOnlyForEnemiesWithoutTheUltimate) {
    for (const Kind& kind : kKinds) {
        for (bool ultimate : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (ultimate ? " ultimate" : ""));
            GameData::Life = 3;
            GameData::ultimateEnable = ultimate;
            path->setPositionY(-500);  // scrolled: the bottom edge is at 500 in the layer
            // The character removes itself from the layer at the edge. The Ptr keeps it alive so
            // its flag and parent can still be read.
            engine::Ptr<Enity> character = kind.create(path);
            // A wolf falls 5 a frame and starts at 507.5: it stands at 502.5 after the first frame
            // and at 497.5, below the edge, after the second.
            character->setPosition(100, 500 + 1.5f * kind.speed / 60);  // crosses in the second frame
            step(1);
            EXPECT_FALSE(character->isDeath()) << "still above the edge";
            EXPECT_EQ(GameData::Life, 3);
            step(1);
            EXPECT_TRUE(character->isDeath());
            EXPECT_EQ(character->getParent(), nullptr);
            EXPECT_EQ(GameData::Life, kind.enemy && !ultimate ? 2 : 3);
        }
    }
}

TEST_F(CharacterTest, KilledEnemyPassingTheBottomCostsNothing) {
    GameData::Life = 3;
    path->setPositionY(-500);
    engine::Ptr<Enity> wolf = Wolf::create(path);
    // One frame takes it from 502 to 497, past the edge at 500. It is already dead by then, so it
    // is removed at once without taking a life.
    wolf->setPosition(100, 502);
    wolf->death();
    step(1);  // still in the fly-away's opening delay, it descends past the edge
    EXPECT_EQ(wolf->getParent(), nullptr);
    EXPECT_EQ(GameData::Life, 3);
}

TEST_F(CharacterTest, FlyAwayFlagsAtOnceAndRemovesAfterThreeTenths) {
    const int seed = 77;
    engine::Random::seed(seed);
    const int expectedX = engine::Random::integer(0, 750);
    // Seeding again with the same value makes the fly-away draw the number just read into
    // expectedX. This holds only while Wolf::create and death draw nothing else from the generator
    // before it.
    engine::Random::seed(seed);

    engine::Ptr<Enity> wolf = Wolf::create(path);
    wolf->setPosition(300, 600);
    wolf->unscheduleUpdate();  // only the fly-away moves it
    wolf->death();
    EXPECT_TRUE(wolf->isDeath());
    EXPECT_EQ(wolf->getSpriteFrame(), frame("wolf_death.png"));
    // 17 frames are 0.283 s; the next one completes the 18 frames of 0.3 s.
    step(17);
    EXPECT_EQ(wolf->getParent(), path) << "still flying at 0.283 s";
    step(1);
    EXPECT_EQ(wolf->getParent(), nullptr) << "gone at 0.3 s";
    EXPECT_NEAR(wolf->getPositionX(), static_cast<float>(expectedX), 0.01f);
    // The flight ends one screen height above its start, 600 + 1134 = 1734. The position can be
    // read after the removal because the Ptr still holds the wolf.
    EXPECT_NEAR(wolf->getPositionY(), 600 + H, 0.01f);
}

TEST_F(CharacterTest, KilledAllyCostsALifeAndShowsItsDeathFrame) {
    for (const Kind& kind : kKinds) {
        if (kind.enemy) continue;
        SCOPED_TRACE(kind.name);
        GameData::Life = 4;
        Enity* ally = kind.create(path);
        ally->setPosition(100, 900);
        ally->death();
        EXPECT_TRUE(ally->isDeath());
        EXPECT_EQ(ally->getSpriteFrame(), frame(kind.deathFrame));
        // The life goes down inside death() itself, before a frame has run.
        EXPECT_EQ(GameData::Life, 3);
    }
}

TEST_F(CharacterTest, FoxIsKnockedBackByItsFirstHitAndWalksOn) {
    engine::Ptr<Fox> fox = Fox::create(path);
    fox->setPosition(200, 800);
    // The first hit uses up the extra life instead of killing. It stops the update, which would
    // otherwise pull the fox down against the knock-back.
    fox->death();
    EXPECT_FALSE(fox->isDeath());
    EXPECT_EQ(fox->getExtraLives(), 0);
    EXPECT_FALSE(fox->isUpdateScheduled()) << "no descent while thrown back";
    step(1);
    EXPECT_EQ(fox->getSpriteFrame(), frame("fox_hurt_1.png"));
    step(16);
    // The knock-back lifts the fox by 0.3 * 1134 = 340.2 over 18 frames. After 1 + 16 = 17 of them
    // it has risen 321.3, to 1121.3.
    EXPECT_NEAR(fox->getPositionY(), 800 + 0.3f * H * 17 / 18, 0.01f);
    EXPECT_FALSE(fox->isUpdateScheduled());
    step(1);
    // The knock-back ends and the fox walks again within the same frame.
    EXPECT_TRUE(fox->isUpdateScheduled());
    // The 18th frame completes the rise to 1140.2 and restarts the update, which takes off one
    // frame of descent, 300 / 60 = 5, leaving 1135.2.
    EXPECT_NEAR(fox->getPositionY(), 800 + 0.3f * H - 5, 0.01f);
    const float top = fox->getPositionY();
    step(30);
    EXPECT_NEAR(fox->getPositionY(), top - 150, 0.01f) << "walking down again";

    fox->death();
    EXPECT_TRUE(fox->isDeath());
    EXPECT_EQ(fox->getSpriteFrame(), frame("fox_death.png"));
}

TEST_F(CharacterTest, FoxHitDuringKnockBackDiesAndNeverWalksAgain) {
    engine::Ptr<Fox> fox = Fox::create(path);
    fox->setPosition(200, 800);
    fox->death();
    // Halfway through the 18-frame knock-back, with its return to walking still pending.
    step(9);
    fox->death();
    EXPECT_TRUE(fox->isDeath());
    EXPECT_EQ(fox->getSpriteFrame(), frame("fox_death.png"));
    // These 18 frames cover the whole fly-away and also the moment, 9 frames in, when the
    // interrupted knock-back would have made the fox walk again.
    step(18);
    EXPECT_EQ(fox->getParent(), nullptr);
    EXPECT_FALSE(fox->isUpdateScheduled());
    EXPECT_EQ(fox->getSpriteFrame(), frame("fox_death.png")) << "the pending walk never ran";
}

TEST_F(CharacterTest, WalkingTwiceRunsTwoWalkAnimations) {
    Wolf* wolf = Wolf::create(path);
    // create has already started one walk, and walk() adds another without stopping the first.
    // stop() ends both and goes back to the first walking frame.
    wolf->walk();
    EXPECT_EQ(wolf->getNumberOfRunningActions(), 2u);
    wolf->stop();
    EXPECT_EQ(wolf->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(wolf->getSpriteFrame(), frame("wolf_walk_1.png"));
}

TEST_F(CharacterTest, WalkAnimationTimingPerKind) {
    engine::Ptr<Wolf> wolf = Wolf::create(path);
    wolf->setPosition(100, 1000);
    step(6);  // 0.1 s a frame
    EXPECT_EQ(wolf->getSpriteFrame(), frame("wolf_walk_2.png"));
    RedHood* girl = RedHood::create(hud);
    // Unlike the wolf, the girl is created standing, so her walk has to be started.
    girl->walk();
    // 17 frames are 0.283 s and 19 are 0.317 s, one on either side of the change at 0.3 s.
    step(17);
    EXPECT_EQ(girl->getSpriteFrame(), frame("redhood_walk_1.png"));
    step(2);  // 0.3 s a frame
    EXPECT_EQ(girl->getSpriteFrame(), frame("redhood_walk_2.png"));
}

TEST_F(CharacterTest, BatBirdHunterIgnoreStop) {
    for (const Kind& kind : kKinds) {
        // Wolf and Fox are left out because stop() does act on them.
        if (std::string(kind.name) == "Wolf" || std::string(kind.name) == "Fox") continue;
        SCOPED_TRACE(kind.name);
        Enity* character = kind.create(path);
        character->stop();
        EXPECT_EQ(character->getNumberOfRunningActions(), 1u);
    }
}

TEST_F(CharacterTest, GirlIsFittedToAFifthOfTheScreenAndStandsStill) {
    engine::SpriteFrameCache::instance().removeAll();
    // The pictures are 100 wide here, so fitting the girl to a fifth of the 750-wide screen gives
    // 150 / 100 = 1.5. Her height of 200 plays no part in it.
    addCharacterFrames(100, 200);
    const std::uint64_t from = engine::Log::nextIndex();
    RedHood* girl = RedHood::create(hud);
    ASSERT_NE(girl, nullptr);
    EXPECT_FLOAT_EQ(girl->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(girl->getScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(girl->getPositionX(), 375);
    EXPECT_FLOAT_EQ(girl->getPositionY(), 113.4f);
    EXPECT_EQ(girl->getLocalZOrder(), 10);
    EXPECT_EQ(girl->getNumberOfRunningActions(), 0u);
    bool logged = false;
    // The scale is also written to the log. Lines since the index taken before create are
    // searched, because others may stand around it.
    for (const auto& line : engine::Log::since(from)) logged = logged || line.text == "1.500000";
    EXPECT_TRUE(logged);
}

TEST_F(CharacterTest, GirlWithoutPictureSizeKeepsScaleOne) {
    engine::SpriteFrameCache::instance().removeAll();
    // With a width of 0 the fit would divide by zero, so the scale has to stay at 1.
    addCharacterFrames(0, 0);
    RedHood* girl = RedHood::create(hud);
    ASSERT_NE(girl, nullptr);
    EXPECT_FLOAT_EQ(girl->getScale(), 1.0f);
}

TEST_F(CharacterTest, GirlStopShowsWinPoseOnlyAfterAWonLevel) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won);
        GameData::isWin = won;
        RedHood* girl = RedHood::create(hud);
        girl->walk();
        // 20 frames are 0.333 s, enough to move past the first walking frame. Seeing that frame
        // again after a lost level is therefore the work of stop().
        step(20);
        girl->stop();
        EXPECT_EQ(girl->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(girl->getSpriteFrame(), frame(won ? "redhood_win.png" : "redhood_walk_1.png"));
        EXPECT_FLOAT_EQ(girl->getGlobalZOrder(), 10);
    }
}

TEST_F(CharacterTest, GirlDeathPlaysHurtOnceAndKeepsHer) {
    RedHood* girl = RedHood::create(hud);
    girl->walk();
    girl->death();
    // The hurt animation replaces the walk; had it been added to it, two actions would run.
    EXPECT_EQ(girl->getNumberOfRunningActions(), 1u);
    step(60);
    EXPECT_EQ(girl->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(girl->getSpriteFrame(), frame("redhood_hurt_4.png"));
    // Unlike the other characters she does not fly away: she stays on the HUD, holding the last
    // hurt frame.
    EXPECT_EQ(girl->getParent(), hud);
    EXPECT_FLOAT_EQ(girl->getPositionY(), 113.4f);
}

TEST_F(CharacterTest, SettingAStateAgainAppliesItAgain) {
    Wolf* wolf = Wolf::create(path);
    StateMachine<Wolf> machine(wolf);
    machine.setCurrentState(Walk::Instance());
    machine.setCurrentState(Walk::Instance());
    // The walk started by create plus one for each of the two settings makes three, so the machine
    // does not skip a state that is already current.
    EXPECT_EQ(wolf->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(machine.getCurrentState(), Walk::Instance());
    // The state ends the running actions, but the death flag is set by the character's own
    // death(), which is not called here.
    machine.setCurrentState(Death::Instance());
    EXPECT_EQ(wolf->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(wolf->isDeath()) << "a state only changes the look";
}

}  // namespace
