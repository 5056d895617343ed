// Labels without a renderer: the estimated size that keeps layout working headless, and the
// text being laid out again only when something it depends on changes.

#include <gtest/gtest.h>

#include "EngineTest.h"
#include "QuadCapture.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

using LabelTest = EngineTest;

TEST_F(LabelTest, EstimatesItsSizeWithoutARenderer) {
    const struct {
        const char* text;
        float size, lineWidth;
        Size expected;
    } cases[] = {
        {"hello", 20, 0, {55, 20}},
        {"", 20, 0, {0, 0}},
        {"two\nlines!", 10, 0, {33, 20}},  // the wider line counts
        {"caf\xc3\xa9", 20, 0, {44, 20}},  // characters, not bytes
        {"0123456789", 20, 50, {50, 60}},  // 110 wide wraps into three lines of 50
        {"", 20, 80, {80, 0}},
    };
    for (const auto& c : cases) {
        Label* label = Label::createWithTTF(c.text, "fonts/none.ttf", c.size, c.lineWidth);
        EXPECT_NEAR(label->getContentSize().width, c.expected.width, 1e-3) << c.text;
        EXPECT_NEAR(label->getContentSize().height, c.expected.height, 1e-3) << c.text;
    }
}

TEST_F(LabelTest, LaysOutAgainOnlyWhenTheTextOrAlignmentChanges) {
    Label* label = Label::createWithTTF("score 0", "fonts/none.ttf", 30);
    const unsigned first = label->renderCount();
    EXPECT_EQ(first, 1u);
    label->setString("score 0");
    label->setAlignment(TextAlign::Left);
    label->setTextColor({255, 0, 0, 255});
    EXPECT_EQ(label->renderCount(), first);
    label->setString("score 10");
    EXPECT_EQ(label->renderCount(), first + 1);
    EXPECT_NEAR(label->getContentSize().width, 0.55f * 30 * 8, 1e-3);
    label->setAlignment(TextAlign::Center);
    EXPECT_EQ(label->renderCount(), first + 2);
    EXPECT_EQ(label->getString(), "score 10");
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(LabelTest, DrawsNothingWithoutATextTexture) {
    Label* label = Label::createWithTTF("hi", "fonts/none.ttf", 30);
    test::QuadCapture capture;
    EXPECT_TRUE(capture.capture(*label).empty());
}

}  // namespace
