/*
 * Answers a loss of focus with a press of the HUD's pause button or a music pause, and remembers
 * only the latter for the return to undo.
 */
#include "app/FocusPause.h"

#include <engine/Runtime.h>
#include <engine/Scene.h>

#include "hud/HUD.h"
#include "services/LanterraAudioPlayer.h"

void FocusPause::lost() {
    engine::Scene* scene = engine::Runtime::instance().runningScene();
    auto* hud = scene ? dynamic_cast<HUD*>(scene->getChildByName(HUD::kName)) : nullptr;
    if (hud && hud->getPhase() == HUD::Phase::Playing && hud->stateName() != "paused") {
        hud->pressPause();
        return;
    }
    auto* audio = LanterraAudioPlayer::getInstance();
    // Music that is not playing leaves the flag unset, so gained() cannot start it.
    if (!musicPaused_ && audio->musicStateName() == "playing") {
        audio->pauseBackgroundMusic();
        musicPaused_ = true;
    }
}

void FocusPause::gained() {
    if (!musicPaused_) return;
    musicPaused_ = false;
    LanterraAudioPlayer::getInstance()->resumeBackgroundMusic();
}
