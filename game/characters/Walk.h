#pragma once
// Starts the endless walk animation (0.3 s a frame for the girl, 0.1 s for the others).
// It does not stop what is already running, so walking twice runs two walk animations.

#include "characters/Enity.h"
#include "characters/State.h"

class Walk : public State<Enity> {
public:
    /// The one shared object, made on first use.
    static Walk* Instance();

    void Enter(Enity* owner) override;
    void Execute(Enity* owner) override;
    void Exit(Enity* owner) override;
};
