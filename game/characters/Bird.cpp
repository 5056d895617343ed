/*
 * Adds the price of one life to the bird's ordinary death.
 */
#include "characters/Bird.h"

#include "app/GameData.h"

float Bird::speed = 400;

void Bird::death() {
    Walker::death();
    GameData::ruinLife(1);
}
