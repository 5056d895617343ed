// Numbers drawn as digit sprites: the digit list, the score and combo layouts, and the
// Helper rows with their three alignments.

#include "HudTestWorld.h"
#include "characters/Helper.h"
#include "hud/ComboView.h"
#include "hud/GameScore.h"

namespace {

// Fixture that gives each test an empty node under the scene to draw into, so that the children of
// that node are exactly the digits drawn and can be read back as text.
class NumbersTest : public HudTestWorld {
protected:
    // The base set-up has to come first, because it provides the scene to which the node is added.
    void SetUp() override {
        HudTestWorld::SetUp();
        parent = engine::Node::create();
        scene->addChild(parent);
    }
    /// The digit frames of the sprites, in the order given.
    static std::string digitsOf(const std::vector<engine::Node*>& sprites, const char* set) {
        std::string text;
        for (engine::Node* node : sprites)
            for (int d = 0; d <= 9; ++d)
                if (static_cast<engine::Sprite*>(node)->getSpriteFrame() ==
                    frame(std::string(set) + std::to_string(d) + ".png"))
                    text += static_cast<char>('0' + d);
        return text;
    }
    /// parent's children from left to right.
    std::vector<engine::Node*> row() const {
        std::vector<engine::Node*> nodes(parent->getChildren().begin(), parent->getChildren().end());
        std::sort(nodes.begin(), nodes.end(),
                  [](engine::Node* a, engine::Node* b) { return a->getPositionX() < b->getPositionX(); });
        return nodes;
    }

    engine::Node* parent = nullptr;
};

TEST_F(NumbersTest, ANumberBecomesItsDigitsLeastSignificantFirst) {
    // 305 has a zero in the middle, which must keep its place: the list is 5, 0, 3. Zero itself
    // still gives one digit, not an empty list.
    const engine::RefVector<engine::Sprite> digits = Helper::makeDigits(305, "score_number_%d.png", 1.5f);
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[0]->getSpriteFrame(), frame("score_number_5.png"));
    EXPECT_EQ(digits[1]->getSpriteFrame(), frame("score_number_0.png"));
    EXPECT_EQ(digits[2]->getSpriteFrame(), frame("score_number_3.png"));
    EXPECT_FLOAT_EQ(digits[2]->getScale(), 1.5f);
    EXPECT_EQ(Helper::makeDigits(0, "number_%d.png", 1).size(), 1u);
}

TEST_F(NumbersTest, HelperRowsGrowRightLeftOrAroundTheirMiddle) {
    Helper* helper = Helper::getInstance();
    const engine::Vec2 at(300, 500);
    // LEFT pins the first digit to the given point and grows to the right. A digit is 20 * 1.5 =
    // 30 wide and the step is 1.1 widths, so 4, 7 and 2 stand at 300, 333 and 366.
    helper->setNormalNumber(parent, at, 472, 1.5f, NumberAlignment::LEFT);
    auto nodes = row();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(digitsOf(nodes, "score_number_"), "472");
    EXPECT_FLOAT_EQ(nodes[0]->getPositionX(), 300);
    EXPECT_FLOAT_EQ(nodes[1]->getPositionX(), 300 + 30 * 1.1f);  // 20 px wide at scale 1.5
    EXPECT_FLOAT_EQ(nodes[2]->getPositionY(), 500);

    // row() returns every child, so the digits of the last call must go before the next row is
    // drawn.
    parent->removeAllChildren();
    // RIGHT pins the last digit instead: 2 stands at 300, 7 at 267 and 4 at 234.
    helper->setSpeicalNumber(parent, at, 472, 1, NumberAlignment::RIGHT);
    nodes = row();
    EXPECT_EQ(digitsOf(nodes, "number_"), "472");
    EXPECT_FLOAT_EQ(nodes[2]->getPositionX(), 300);
    EXPECT_FLOAT_EQ(nodes[1]->getPositionX(), 300 - 30 * 1.1f);  // 30 px wide at scale 1

    parent->removeAllChildren();
    helper->setSpeicalNumber(parent, at, 472, 1, NumberAlignment::CENTER);
    nodes = row();
    EXPECT_EQ(digitsOf(nodes, "number_"), "472");
    EXPECT_FLOAT_EQ(nodes[1]->getPositionX(), 300) << "an odd row sits on its middle digit";
    EXPECT_FLOAT_EQ(nodes[0]->getPositionX(), 300 - 33);
    EXPECT_FLOAT_EQ(nodes[2]->getPositionX(), 300 + 33);

    parent->removeAllChildren();
    // With two digits no sprite stands on the point itself. They lie half a step to either side,
    // at 283.5 and 316.5, which add up to 600.
    helper->setSpeicalNumber(parent, at, 47, 1, NumberAlignment::CENTER);
    nodes = row();
    EXPECT_EQ(digitsOf(nodes, "number_"), "47");
    EXPECT_FLOAT_EQ(nodes[0]->getPositionX() + nodes[1]->getPositionX(), 600) << "an even row is centred too";
    EXPECT_FLOAT_EQ(nodes[1]->getPositionX() - nodes[0]->getPositionX(), 33);
}

TEST_F(NumbersTest, ZeroShowsOneDigitAndAnUnknownAlignmentNothing) {
    Helper::getInstance()->setNormalNumber(parent, engine::Vec2(100, 100), 0, 1.5f, NumberAlignment::LEFT);
    EXPECT_EQ(digitsOf(row(), "score_number_"), "0");
    parent->removeAllChildren();
    // The cast makes a value that matches none of the alignments. The call must then add no sprite
    // at all, not fall back to one of the rows.
    Helper::getInstance()->setNormalNumber(parent, engine::Vec2(100, 100), 25, 1.5f,
                                           static_cast<NumberAlignment>(3));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NumbersTest, TheScoreStandsRightOfItsCaptionAndRedrawsOnlyOnChange) {
    GameScore* score = GameScore::create(parent);
    engine::Sprite* caption = score->getScoreLabel();
    EXPECT_FLOAT_EQ(caption->getPositionX(), 0.6f * W);
    EXPECT_FLOAT_EQ(caption->getPositionY(), 0.98f * H);
    EXPECT_TRUE(score->getDigits().empty()) << "a score of 0 shows no digits";

    GameData::totalScore = 10;
    score->update();
    ASSERT_EQ(score->getDigits().size(), 2u);
    // The digits are listed from the units up, so index 1 is the 1 of 10. The counted pointer
    // keeps this sprite alive after the row is replaced, which lets the last line ask for its
    // parent.
    const engine::Ptr<engine::Sprite> one = score->getDigits()[1];
    engine::Sprite* zero = score->getDigits()[0];
    EXPECT_EQ(one->getSpriteFrame(), frame("score_number_1.png"));
    EXPECT_FLOAT_EQ(one->getPositionX(), caption->getPositionX() + caption->getBoundingBox().size.width);
    // The step is 1.1 times the width of the digit to the left, so it follows the picture in use
    // and is not a fixed distance.
    EXPECT_FLOAT_EQ(zero->getPositionX(), one->getPositionX() + one->getBoundingBox().size.width * 1.1f);
    EXPECT_FLOAT_EQ(zero->getPositionY(), caption->getPositionY());

    score->update();
    EXPECT_EQ(score->getDigits()[1], one.get()) << "unchanged: the same sprites";
    // Unlike a new score of 0, a reset draws a digit, and takes it from the "number_" set where
    // update() took its digits from "score_number_".
    score->reset();
    ASSERT_EQ(score->getDigits().size(), 1u);
    EXPECT_EQ(score->getDigits()[0]->getSpriteFrame(), frame("number_0.png"));
    EXPECT_EQ(one->getParent(), nullptr);
}

TEST_F(NumbersTest, TheComboShowsUnderItsCaptionOnlyWhileThereIsOne) {
    ComboView* combo = ComboView::create(parent);
    engine::Sprite* caption = combo->getComboLabel();
    EXPECT_EQ(combo->getOpacity(), 0);
    combo->update();
    EXPECT_EQ(combo->getOpacity(), 0) << "no combo, no view";

    GameData::totalCombo = 1;
    combo->update();
    EXPECT_EQ(combo->getOpacity(), 255);
    ASSERT_EQ(combo->getDigits().size(), 1u);
    engine::Sprite* digit = combo->getDigits()[0];
    // A single digit stands centred under the caption. Longer rows, tested next, begin one digit's
    // width further left.
    EXPECT_FLOAT_EQ(digit->getPositionX(), caption->getPositionX());
    EXPECT_FLOAT_EQ(digit->getPositionY(), caption->getPositionY() - caption->getBoundingBox().size.height -
                                               digit->getBoundingBox().size.height / 2);

    const float w = 30 * ComboView::kDigitScale;
    // Both rows begin at the same x, so only the right end moves with the length. With w as the
    // width, the units of 47 stand at 1.05w - w = 0.05w right of the caption, and those of 123 at
    // 2.1w - w = 1.1w.
    for (const auto& [value, start] :
         {std::pair{47, caption->getPositionX() - w}, std::pair{123, caption->getPositionX() - w}}) {
        GameData::totalCombo = value;
        combo->update();
        const auto& digits = combo->getDigits();
        SCOPED_TRACE(value);
        EXPECT_FLOAT_EQ(digits[digits.size() - 1]->getPositionX(), start);
        EXPECT_FLOAT_EQ(digits[0]->getPositionX(), start + static_cast<float>(digits.size() - 1) * w * 1.05f);
    }

    GameData::totalCombo = 0;
    // Hiding takes two updates: the first removes the digits and leaves the caption, and the
    // second, finding the combo still at 0, hides the view.
    combo->update();
    EXPECT_TRUE(combo->getDigits().empty()) << "the digits go at once";
    EXPECT_EQ(combo->getOpacity(), 255) << "the caption a frame later";
    combo->update();
    EXPECT_EQ(combo->getOpacity(), 0);
}

}  // namespace
