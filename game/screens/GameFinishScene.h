#pragma once
// The final screen after the fifth level: a full-screen picture, a menu button that pops up
// 0.3 s after the screen is built, and the store-page button. Building it takes over a new best
// score (written at once under "HIGHSCORE") and unlocks the end-of-game achievements: 5 with no
// miss, then 0, then 1 in medium or 2 in hard mode. The menu button starts a fresh game on the
// menu. Touches come through an all-at-once listener at fixed priority 2; only the first touch
// of an event counts, and the menu button is tested before the rate button.

#include <vector>

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Layer.h>
#include <engine/Ref.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class GameFinishScene : public engine::Layer {
public:
    static constexpr const char* kName = "GameFinish_NAME";
    static constexpr int kTouchPriority = 2;
    static constexpr float kButtonDelay = 0.3f;

    /// A new scene holding a new final-screen layer at z-order 10.
    static engine::Scene* createScene();
    /// The layer, or null when its set-up fails.
    static GameFinishScene* create();

    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);

    engine::Sprite* getMenuButton() const { return menuButton; }
    engine::Sprite* getRateButton() const { return rateButton; }

    ~GameFinishScene() override;

private:
    friend GameFinishScene* engine::make<GameFinishScene>();
    GameFinishScene() = default;
    /// The menu button's work: a new game and the menu, through a fade.
    void pressMenu();

    engine::Sprite* menuButton = nullptr;
    engine::Sprite* rateButton = nullptr;
    engine::Ptr<engine::TouchAllAtOnceListener> listener;
};
