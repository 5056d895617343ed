// The ultimate's shield: shown round the girl for the six seconds of protection, flickering
// over the last second and a half, and gone with the view.

#include "HudTestWorld.h"
#include "hud/StatusBar.h"

namespace {

class UltimateShieldTest : public HudTestWorld {
protected:
    void SetUp() override {
        HudTestWorld::SetUp();
        writePicture("shield.png", 200, 236);
    }
    // Picks the child by its local z-order of 2. The search ends at the first such child, so one
    // that is not a sprite gives nullptr, as does finding none.
    static engine::Sprite* shieldOf(UltimateView* view) {
        for (engine::Node* child : view->getChildren())
            if (child->getLocalZOrder() == 2) return dynamic_cast<engine::Sprite*>(child);
        return nullptr;
    }
};

TEST_F(UltimateShieldTest, ShinesRoundTheGirlForTheSixSecondsAndFlickersAtTheEnd) {
    start();
    tapScreen();
    stepSeconds(HUD::kStartDelay);
    HUD* hud = hudNow();
    GameData::Fever = 50;
    // Fever is written directly to the shared data, so the bar must be updated before the view can
    // be looked for among its children.
    hud->getStatusBar()->updateFeverBar();
    // Held by Ptr because the view is still read after it has left its parent.
    engine::Ptr<UltimateView> view;
    for (engine::Node* child : hud->getStatusBar()->getChildren())
        if (auto* v = dynamic_cast<UltimateView*>(child)) view = v;
    ASSERT_NE(view.get(), nullptr);
    const engine::Ptr<engine::Sprite> shield = shieldOf(view.get());
    ASSERT_NE(shield.get(), nullptr);
    step(1);
    RedHood* girl = hud->getRedHood();
    // The girl and the shield have different parents, so both positions are compared in world
    // space.
    const engine::Vec2 her = girl->getParent()->convertToWorldSpace(girl->getPosition());
    const engine::Vec2 at = view->convertToWorldSpace(shield->getPosition());
    EXPECT_NEAR(at.x, her.x, 0.5);
    EXPECT_NEAR(at.y, her.y + 14, 0.5);
    EXPECT_EQ(shield->getOpacity(), 255);

    // Steady until 4.5 s, then it flickers.
    std::uint8_t lowest = 255;
    // 264 frames after the single step above make 265, about 4.42 s, just short of the flicker.
    for (int frame = 0; frame < 4.4 * 60; ++frame) {
        step(1);
        lowest = std::min(lowest, shield->getOpacity());
    }
    EXPECT_EQ(lowest, 255) << "no flicker while there is time left";
    // 84 more frames reach 349, about 5.82 s, so protection must still be on; the 0.3 s after that
    // passes six seconds.
    for (int frame = 0; frame < 1.4 * 60; ++frame) {
        step(1);
        lowest = std::min(lowest, shield->getOpacity());
    }
    EXPECT_LT(lowest, 120) << "it flickers as the protection runs out";
    EXPECT_TRUE(GameData::ultimateEnable);
    stepSeconds(0.3);
    EXPECT_FALSE(GameData::ultimateEnable);
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_EQ(shield->getParent(), view.get()) << "gone with its view";
}

}  // namespace
