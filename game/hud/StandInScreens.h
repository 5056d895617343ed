#pragma once
// Plain stand-ins for the main menu, the game-over screen and the final screen, used by the
// HUD's scene changes until the real screens take their place. Each is a scene holding one
// layer with the screen's name ("GameMenu_NAME", "GameOver_NAME", "GameFinish_NAME") and a
// line of text; a tap on the menu starts level GameData::Level in the current mode, a tap
// on the other two goes back to the menu.

#include <engine/Engine.h>

class StandInScreens {
public:
    StandInScreens() = delete;

    static engine::Scene* menu();
    static engine::Scene* gameOver();
    static engine::Scene* finish();
};
