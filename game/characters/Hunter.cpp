/*
 * Follows the shared walker death with the loss of one life.
 */
#include "characters/Hunter.h"

#include "app/GameData.h"

float Hunter::speed = 400;

void Hunter::death() {
    Walker::death();
    GameData::ruinLife(1);
}
