#pragma once
// The ultimate: six seconds of dimmed screen with streaks falling from the top, during which
// the girl neither loses nor gains life; a shield shines round her meanwhile and flickers
// in the last second and a half, so the player sees that she is protected and for how long.
//
// GameData::ultimateEnable is true exactly while at least one ultimate runs. Each view holds
// one share of the protection from its set-up until it ends, on time at 6 s or early when it
// leaves the scene (its scene replaced by a win, a retry, a restart or the menu); ending
// gives up only its own share, so an overlapping second ultimate keeps the girl protected
// until it ends too.

#include <engine/Action.h>
#include <engine/Node.h>

class UltimateView : public engine::Node {
public:
    static constexpr float kDuration = 6.0f;
    static constexpr float kLineInterval = 0.3f;
    static constexpr float kLineFall = 0.7f;

    /// A running ultimate added to parent (the status bar) at z-order 0. Null on failure.
    static UltimateView* create(engine::Node* parent);

    /// Takes a share of the protection, dims the screen and starts the streaks and the 6 s end.
    void initOptions();
    /// One streak falling from just above the top edge to just below the bottom in 0.7 s.
    void createLine();

    /// How many ultimates hold the protection now.
    static int runningCount() { return running; }
    /// No ultimate holds the protection any more, as at start-up (the process reset, after
    /// every scene is gone).
    static void resetRunningCount() { running = 0; }

    /// Puts the shield round the girl of the HUD the view was added to (when there is one).
    void onEnter() override;
    void onExit() override;
    ~UltimateView() override;

private:
    friend UltimateView* engine::make<UltimateView>();
    UltimateView() = default;

    /// Gives up this view's share; the flag falls when no share is left.
    void endProtection();

    bool holdsShare = false;
    engine::Sprite* shield = nullptr;
    static int running;
};
