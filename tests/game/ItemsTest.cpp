// The potion and the lightning on a later level's path: their effects (and the ultimate's
// hold on the potion), the fall, the bottom edge, taking them with a tap, and the level's
// sweep of spent items.

#include <gtest/gtest.h>

#include "LaterLevelFixture.h"
#include "items/Lightning.h"
#include "items/Potion.h"

namespace {

class ItemsTest : public LaterLevelFixture {
protected:
    void SetUp() override {
        LaterLevelFixture::SetUp();
        layer_ = runLevel(2, 0);
    }

    // An item of the kind on the level's path at (x, y) in the layer, listed as the level
    // lists its items; the test keeps a handle so it can look at it after it is gone.
    template <class T>
    T* placed(float x, float y) {
        T* item = T::create(layer_);
        item->setPosition(x, y);
        layer_->items.pushBack(item);
        handles_.emplace_back(item);
        return item;
    }

    BaseGameScene* layer_ = nullptr;

private:
    std::vector<engine::Ptr<Item>> handles_;
};

TEST_F(ItemsTest, APotionGivesBackOneLifeUpToFiveAndNothingDuringTheUltimate) {
    struct Case {
        int life;
        bool ultimate;
        int expected;
    };
    for (const Case& c : {Case{5, false, 5}, Case{3, false, 4}, Case{1, false, 2}, Case{3, true, 3}}) {
        SCOPED_TRACE("life " + std::to_string(c.life) + (c.ultimate ? " in the ultimate" : ""));
        GameData::Life = c.life;
        GameData::ultimateEnable = c.ultimate;
        Potion* potion = placed<Potion>(kLanes[1], 600);
        potion->get();
        EXPECT_EQ(GameData::Life, c.expected);
        // Taken either way: flagged at once and off the path.
        EXPECT_TRUE(potion->isDisappear());
        EXPECT_EQ(potion->getParent(), nullptr);
    }
}

TEST_F(ItemsTest, ALightningAddsTenToTheFeverWithNoLimit) {
    struct Case {
        int fever;
        bool ultimate;
    };
    for (const Case& c : {Case{0, false}, Case{45, false}, Case{50, false}, Case{20, true}}) {
        SCOPED_TRACE("fever " + std::to_string(c.fever));
        GameData::Fever = c.fever;
        GameData::ultimateEnable = c.ultimate;
        GameData::Life = 4;
        Lightning* lightning = placed<Lightning>(kLanes[2], 600);
        lightning->get();
        EXPECT_EQ(GameData::Fever, c.fever + 10);
        EXPECT_EQ(GameData::Life, 4);
        EXPECT_TRUE(lightning->isDisappear());
        EXPECT_EQ(lightning->getParent(), nullptr);
    }
}

TEST_F(ItemsTest, ItemsAreMadeLargerAboveTheCharacters) {
    Potion* potion = placed<Potion>(kLanes[0], 600);
    Lightning* lightning = placed<Lightning>(kLanes[3], 600);
    for (Item* item : {static_cast<Item*>(potion), static_cast<Item*>(lightning)}) {
        EXPECT_FLOAT_EQ(item->getScaleX(), 1.2f);
        EXPECT_FLOAT_EQ(item->getScaleY(), 1.2f);
        EXPECT_EQ(item->getParent(), layer_);
        EXPECT_EQ(item->getLocalZOrder(), 10);
        EXPECT_FALSE(item->isDisappear());
        EXPECT_FLOAT_EQ(item->getMoveSpeed(), 300);
    }
}

// The fall is the same on every level and in every mode.
TEST_F(ItemsTest, AnItemFallsOneHundredFiftyUnitsInHalfASecond) {
    for (const auto& [level, mode] : {std::pair{2, 0}, std::pair{3, 1}, std::pair{5, 2}}) {
        SCOPED_TRACE("level " + std::to_string(level) + " mode " + std::to_string(mode));
        layer_ = runLevel(level, mode);
        engine::Runtime::instance().stepFrame();
        Potion* potion = placed<Potion>(kLanes[0], 900);
        Lightning* lightning = placed<Lightning>(kLanes[1], 800);
        stepSeconds(0.5);
        EXPECT_NEAR(potion->getPositionY(), 750, 1e-3);
        EXPECT_NEAR(lightning->getPositionY(), 650, 1e-3);
        EXPECT_FLOAT_EQ(potion->getPositionX(), kLanes[0]);
    }
}

TEST_F(ItemsTest, AnItemPastTheBottomEdgeIsLostAtNoCostAndSweptFromTheList) {
    layer_->startGame();
    engine::Runtime::instance().stepFrame();
    GameData::Life = 3;
    const float bottom = layer_->getScrolled();
    Potion* potion = placed<Potion>(kLanes[0], bottom + 4);
    Lightning* lightning = placed<Lightning>(kLanes[1], bottom + 200);
    engine::Runtime::instance().stepFrame();
    EXPECT_TRUE(potion->isDisappear());
    EXPECT_EQ(potion->getParent(), nullptr);
    EXPECT_FALSE(lightning->isDisappear());
    engine::Runtime::instance().stepFrame();
    EXPECT_FALSE(layer_->items.contains(potion));
    EXPECT_TRUE(layer_->items.contains(lightning));
    EXPECT_EQ(GameData::Life, 3);
    EXPECT_EQ(GameData::Fever, 0);
}

// A tap over items takes every one it hits, after the characters, with the same judgement.
TEST_F(ItemsTest, ATapTakesEveryItemOverTheTarget) {
    // The level's first step is made; then nothing more comes, and what it made stays far up
    // the path (so the level goes on) except any item, which is cleared away.
    layer_->startGame();
    engine::Runtime::instance().stepFrame();
    layer_->stopAllActions();
    for (Item* item : layer_->items) item->removeFromParent();
    layer_->items.clear();
    ASSERT_FALSE(layer_->characters.empty());
    const float bottom = layer_->getScrolled();
    Lightning* first = placed<Lightning>(kLanes[2], bottom + 300);
    Lightning* second = placed<Lightning>(kLanes[2], bottom + 300);
    Potion* elsewhere = placed<Potion>(kLanes[0], bottom + 300);
    GameData::Life = 2;

    layer_->checkIfenemyOnTap(zoneAt(kLanes[2], 300));
    EXPECT_TRUE(first->isDisappear());
    EXPECT_TRUE(second->isDisappear());
    EXPECT_FALSE(elsewhere->isDisappear());
    EXPECT_EQ(GameData::Fever, 20);
    EXPECT_EQ(GameData::Life, 2);
    EXPECT_EQ(GameData::Perfect, 2);
    EXPECT_EQ(GameData::totalCombo, 2);
    EXPECT_EQ(GameData::totalScore, 20);

    engine::Runtime::instance().stepFrame();
    EXPECT_EQ(layer_->items.size(), 1u);
    EXPECT_TRUE(layer_->items.contains(elsewhere));
}

// Items never keep a level going: with no character left and the steps over, the level is
// won while an item is still falling.
TEST_F(ItemsTest, AnItemLeftOnThePathDoesNotHoldUpTheWin) {
    layer_->startGame();
    layer_->stopActionByTag(BaseGameScene::kOpeningTag);
    Lightning* lightning = placed<Lightning>(kLanes[1], 1.5f * H);
    stepSeconds(0.4);
    EXPECT_TRUE(GameData::isWin);
    EXPECT_FALSE(lightning->isDisappear());
    EXPECT_TRUE(layer_->items.contains(lightning));
}

TEST_F(ItemsTest, CreateGivesNullWithoutTheItemsFrame) {
    engine::SpriteFrameCache::instance().removeAll();
    EXPECT_EQ(Potion::create(layer_), nullptr);
    EXPECT_EQ(Lightning::create(layer_), nullptr);
    engine::Ref::drainReleasePool();
    EXPECT_TRUE(layer_->items.empty());
    for (engine::Node* child : layer_->getChildren()) EXPECT_EQ(dynamic_cast<Item*>(child), nullptr);
}

}  // namespace
