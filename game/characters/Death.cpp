/*
 * Gives a character its death look in a single Execute() call, chosen by the owner's dynamic type.
 * The state keeps no data about its owner, so one object can serve all characters.
 */
#include "characters/Death.h"

#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/FrameAnimation.h"
#include "characters/Hunter.h"
#include "characters/RedHood.h"
#include "characters/Wolf.h"

Death* Death::Instance() {
    static Death instance;
    return &instance;
}

void Death::Enter(Enity*) {}
void Death::Exit(Enity*) {}

void Death::Execute(Enity* owner) {
    if (auto* girl = dynamic_cast<RedHood*>(owner)) {
        // Stopping comes first, because after playOnce() it would cancel the hurt animation as
        // well.
        girl->stopAllActions();
        playOnce(girl, girl->getHurtFrame(), 0.15f);
        return;
    }
    // This also cancels movement, so a fly-away has to be started after this state has run, as
    // Fox::death() does. An owner of none of the types below keeps its current picture.
    owner->stopAllActions();
    if (dynamic_cast<Wolf*>(owner))
        showFrame(owner, "wolf_death.png");
    else if (dynamic_cast<Hunter*>(owner))
        showFrame(owner, "sister_death.png");
    else if (dynamic_cast<Fox*>(owner))
        showFrame(owner, "fox_death.png");
    else if (dynamic_cast<Bird*>(owner))
        showFrame(owner, "bird_death.png");
    else if (dynamic_cast<Bat*>(owner))
        showFrame(owner, "bat_death.png");
}
