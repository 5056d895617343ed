#pragma once
// Stops everything and shows the death look: the girl's hurt frames once, or the
// still death frame of a wolf, fox, bat, bird or hunter.

#include "characters/Enity.h"
#include "characters/State.h"

class Death : public State<Enity> {
public:
    /// The one shared object, made on first use.
    static Death* Instance();

    void Enter(Enity* owner) override;
    void Execute(Enity* owner) override;
    void Exit(Enity* owner) override;
};
