#pragma once
// Stops the fox and plays its hurt frames once; no other character changes.

#include "characters/Enity.h"
#include "characters/State.h"

class Stop : public State<Enity> {
public:
    /// The one shared object, made on first use.
    static Stop* Instance();

    void Enter(Enity* owner) override;
    void Execute(Enity* owner) override;
    void Exit(Enity* owner) override;
};
