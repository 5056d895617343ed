#pragma once
// The main menu's panel of buttons: start, the music toggle, info, help, the leaderboard and
// achievements buttons, and the three mode buttons that take the start button's place. It
// stays invisible until show() pops the buttons in one after another. A tap is tested against
// the buttons' current boxes in a fixed order (a button at scale 0 cannot be hit).
// On the desktop, Return presses start and 1, 2, 3 press easy, medium, hard, each as a finger
// on the button would (so a key does nothing while its button cannot be hit).

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Layer.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

class MenuButton : public engine::Node {
public:
    /// The menu's centre slot (width and height) and the height of the slot below it, which
    /// place the start button and the bottom row.
    static constexpr float kSlotWidth = 240;
    static constexpr float kSlotHeight = 200;
    static constexpr float kLowerSlotHeight = 34;

    /// The panel in menu at z-order 10, built hidden and taking touches. Null on failure.
    static MenuButton* create(engine::Layer* menu);

    /// Builds the nine buttons; the panel is transparent until show().
    void initOptions();
    void addEvent();
    /// Shows the panel: start grows, then the small buttons pop in, 0.2 s apart.
    void show();
    /// Swaps the start button for the three mode buttons.
    void showModeOptions();
    /// The chosen mode button pops, the other two shrink away, and 0.3 s later the level starts.
    void animateButtonMode(engine::Sprite* chosen, engine::Sprite* other1, engine::Sprite* other2);

    engine::Sprite* getStartButton() const { return startButton; }
    engine::Sprite* getMusicButton() const { return musicButton; }
    engine::Sprite* getInfoButton() const { return infoButton; }
    engine::Sprite* getHelpButton() const { return helpButton; }
    engine::Sprite* getLeaderboardButton() const { return leaderboardButton; }
    engine::Sprite* getAchievementsButton() const { return achievementsButton; }
    engine::Sprite* getEasyButton() const { return easyButton; }
    engine::Sprite* getMediumButton() const { return mediumButton; }
    engine::Sprite* getHardButton() const { return hardButton; }

private:
    friend MenuButton* engine::make<MenuButton>();
    MenuButton() = default;

    bool onTouchBegan(engine::Touch* touch);
    bool onKeyPressed(engine::Key key);
    void pop(engine::Sprite* button);
    void chooseMode(int mode);
    void toggleMusic();

    engine::Sprite* startButton = nullptr;
    engine::Sprite* musicButton = nullptr;
    engine::Sprite* infoButton = nullptr;
    engine::Sprite* helpButton = nullptr;
    engine::Sprite* leaderboardButton = nullptr;
    engine::Sprite* achievementsButton = nullptr;
    engine::Sprite* easyButton = nullptr;
    engine::Sprite* mediumButton = nullptr;
    engine::Sprite* hardButton = nullptr;
    bool modeChosen = false;
};
