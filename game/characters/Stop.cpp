/*
 * Clears the fox's running actions first, so that a walk loop cannot overwrite the hurt frames
 * being played.
 */
#include "characters/Stop.h"

#include "characters/Fox.h"
#include "characters/FrameAnimation.h"

Stop* Stop::Instance() {
    static Stop instance;
    return &instance;
}

void Stop::Enter(Enity*) {}
void Stop::Exit(Enity*) {}

void Stop::Execute(Enity* owner) {
    if (auto* fox = dynamic_cast<Fox*>(owner)) {
        fox->stopAllActions();
        playOnce(fox, fox->getHurtFrame(), 0.15f);
    }
}
