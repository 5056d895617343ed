#pragma once
// The pause button in the top right corner of the HUD. A tap on it pauses the level, the HUD
// and the music and opens the pause overlay; while the HUD is paused it takes no touches, so
// a second overlay cannot be opened.

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

class PauseButton : public engine::Sprite {
public:
    /// The button ("pause_btn.png"), taking touches, added to layer at z-order 10. Null when
    /// the picture is missing.
    static PauseButton* create(engine::Node* layer);

    void initOptions();
    /// Installs the swallowing one-touch listener, tied to the button.
    void addEvent();

private:
    friend PauseButton* engine::make<PauseButton>();
    PauseButton() = default;

    bool onTouchBegan(engine::Touch* touch);
};
