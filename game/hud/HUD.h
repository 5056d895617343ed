#pragma once
// The in-game layer over every level. It owns the four bullseye targets, the girl and the
// status views; shows the level's info picture until the first touch, which starts the
// countdown and, 3 s later, the level; then checks every frame for a lost life (below 1) and
// a won level. The scene changes of level play are the SceneRouter's; the HUD keeps its
// class-level names for them.
//
// On the desktop the keys D, F, J and K tap the four targets (a touch at the target's
// centre, through the target's own listener) and Escape or P press the pause button.

#include <string>
#include <vector>

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Layer.h>
#include <engine/Ref.h>
#include <engine/Scene.h>

#include "app/SceneRouter.h"
#include "items/Bulleyes.h"

class BaseGameScene;
class ComboView;
class DistanceBar;
class GameScore;
class Heart;
class PauseButton;
class RedHood;
class StatusBar;

class HUD : public engine::Layer {
public:
    static constexpr const char* kName = "HUD_NAME";
    static constexpr const char* kInfoName = "GameInfo";
    static constexpr float kStartDelay = 3.0f;
    static constexpr float kLostDelay = 1.3f;
    static constexpr float kWonDelay = 2.2f;
    static constexpr float kWalkUp = 0.8f;
    static constexpr float kFade = SceneRouter::kFade;
    /// The fixed priority of the first-touch listener.
    static constexpr int kTouchPriority = 3;

    /// Where the level stands, as the dump reports it.
    enum class Phase { Waiting, Countdown, Playing, Lost, Won };

    /// A HUD over the level scene, added to it at z-order 10. Null on failure.
    static HUD* create(engine::Scene* scene);

    /// Builds the targets, the girl, the first-touch listener, the views and the info picture.
    void initOptions();
    /// The level's info picture ("gameinfo_%d.png"), covering the screen until the first touch.
    void initGameInfoLayer();
    void setGameLevelScene(BaseGameScene* scene) { gameLevelScene = scene; }
    /// Pauses the level (once known), this HUD and all below it, and the music.
    void pauseGame();
    /// Undoes pauseGame; a lost level stays paused.
    void resumeGame();
    /// Presses the pause button as a finger would (Escape, P, or the window losing its focus).
    void pressPause();

    /// The SceneRouter's routes under the HUD's names.
    static void goToNextStage();
    static void restartStage();
    static void goToGameOverStage();
    static void goToMenu();
    static void resetAllStage();

    /// Hands each bullseye the level layer ("GameScene_NAME") of the scene this HUD enters;
    /// without one the bullseyes judge nothing.
    void onEnter() override;

    /// The loss and win tests, then the score, combo, life and fever views.
    void update(float dt) override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);

    Phase getPhase() const { return phase; }
    /// "waiting", "countdown", "playing", "lost", "won", or "paused" while pauseGame holds.
    std::string stateName() const;
    const engine::RefVector<Bulleyes>& getBulleyes() const { return bulleyes; }
    RedHood* getRedHood() const { return redHood; }
    BaseGameScene* getGameLevelScene() const { return gameLevelScene; }
    DistanceBar* getDistanceBar() const { return distanceBar; }
    StatusBar* getStatusBar() const { return statusBar; }
    GameScore* getGameScore() const { return gameScore; }
    ComboView* getComboView() const { return comboView; }
    Heart* getHeart() const { return heart; }
    PauseButton* getPauseButton() const { return pauseButton; }

    ~HUD() override;

private:
    friend HUD* engine::make<HUD>();
    HUD() = default;

    void startPlay();
    void loseLevel();
    void winLevel();
    void afterLoss();
    void addKeys();
    bool onKeyPressed(engine::Key key);
    bool onKeyReleased(engine::Key key);

    engine::RefVector<Bulleyes> bulleyes;
    RedHood* redHood = nullptr;
    BaseGameScene* gameLevelScene = nullptr;
    DistanceBar* distanceBar = nullptr;
    StatusBar* statusBar = nullptr;
    GameScore* gameScore = nullptr;
    ComboView* comboView = nullptr;
    Heart* heart = nullptr;
    PauseButton* pauseButton = nullptr;

    engine::Ptr<engine::TouchAllAtOnceListener> touchListener;
    Phase phase = Phase::Waiting;
    bool pausedByButton = false;
};
