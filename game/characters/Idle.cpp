/*
 * Clears the owner's running actions and fixes one frame chosen by its concrete type; any other
 * owner is left unchanged.
 */
#include "characters/Idle.h"

#include "app/GameData.h"
#include "characters/FrameAnimation.h"
#include "characters/RedHood.h"
#include "characters/Wolf.h"

Idle* Idle::Instance() {
    static Idle instance;
    return &instance;
}

void Idle::Enter(Enity*) {}
void Idle::Exit(Enity*) {}

void Idle::Execute(Enity* owner) {
    if (auto* girl = dynamic_cast<RedHood*>(owner)) {
        // A walk loop left running would soon replace the still frame.
        girl->stopAllActions();
        showFrame(girl, GameData::isWin ? "redhood_win.png" : "redhood_walk_1.png");
        girl->setGlobalZOrder(10);
    } else if (auto* wolf = dynamic_cast<Wolf*>(owner)) {
        wolf->stopAllActions();
        showFrame(wolf, "wolf_walk_1.png");
    }
}
