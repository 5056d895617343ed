/*
 * Finds the owner's concrete type by trying one cast after another, then loops that class's own
 * walk frames at the matching frame time. An owner that matches no cast gets no animation and no
 * error, so a new walking character needs its own branch here.
 */
#include "characters/Walk.h"

#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/FrameAnimation.h"
#include "characters/Hunter.h"
#include "characters/RedHood.h"
#include "characters/Wolf.h"

namespace {
// With her four frames, one cycle lasts 1.2 s.
constexpr float kGirlDelay = 0.3f;
constexpr float kDelay = 0.1f;
}  // namespace

Walk* Walk::Instance() {
    static Walk instance;
    return &instance;
}

void Walk::Enter(Enity*) {}
void Walk::Exit(Enity*) {}

void Walk::Execute(Enity* owner) {
    if (auto* girl = dynamic_cast<RedHood*>(owner))
        playForever(girl, girl->getWalkFrame(), kGirlDelay);
    else if (auto* wolf = dynamic_cast<Wolf*>(owner))
        playForever(wolf, wolf->getWalkFrame(), kDelay);
    else if (auto* hunter = dynamic_cast<Hunter*>(owner))
        playForever(hunter, hunter->getWalkFrame(), kDelay);
    else if (auto* bird = dynamic_cast<Bird*>(owner))
        playForever(bird, bird->getWalkFrame(), kDelay);
    else if (auto* bat = dynamic_cast<Bat*>(owner))
        playForever(bat, bat->getWalkFrame(), kDelay);
    else if (auto* fox = dynamic_cast<Fox*>(owner))
        playForever(fox, fox->getWalkFrame(), kDelay);
}
