/*
 * Supplies a shared state whose three steps leave the character untouched.
 */
#include "characters/Attack.h"

Attack* Attack::Instance() {
    static Attack instance;
    return &instance;
}

void Attack::Enter(Enity*) {}
void Attack::Execute(Enity*) {}
void Attack::Exit(Enity*) {}
