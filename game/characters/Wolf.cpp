/*
 * Holds the one falling speed that all wolves share.
 */
#include "characters/Wolf.h"

float Wolf::speed = 300;
