/*
 * Gives the speed shared by all bats its single definition and starting value.
 */
#include "characters/Bat.h"

float Bat::speed = 500;
