#pragma once
// The game-over screen of a lost game: the score, the best score and the game's perfect, good
// and miss counts, with four buttons: restart from level 1, the menu, the leaderboards and the
// store page. Building it takes over a new best score and saves it. 0.3 s after it is built the
// restart, menu and leaderboard buttons pop up and the rate button slides in from the left.

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Layer.h>
#include <engine/Math.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class GameOverScene : public engine::Layer {
public:
    static constexpr const char* kName = "GameOver_NAME";
    static constexpr float kButtonsDelay = 0.3f;

    /// A new scene holding a new game-over layer at z-order 10.
    static engine::Scene* createScene();
    /// The layer, or null when its set-up fails.
    static GameOverScene* create();

    bool init() override;
    void addEvent();

    engine::Sprite* getRestartButton() const { return restartButton; }
    engine::Sprite* getMenuButton() const { return menuButton; }
    engine::Sprite* getLeaderboardButton() const { return leaderboardButton; }
    engine::Sprite* getRateButton() const { return rateButton; }

private:
    friend GameOverScene* engine::make<GameOverScene>();
    GameOverScene() = default;

    void addNumbers(const engine::Rect& background);
    void addButtons(const engine::Sprite* background);
    void bringButtonsIn();
    bool onTouchBegan(engine::Touch* touch);

    engine::Sprite* restartButton = nullptr;
    engine::Sprite* menuButton = nullptr;
    engine::Sprite* leaderboardButton = nullptr;
    engine::Sprite* rateButton = nullptr;
};
