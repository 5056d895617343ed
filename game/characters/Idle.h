#pragma once
// Freezes the girl (win pose after a won level) or the wolf on a still frame.

#include "characters/Enity.h"
#include "characters/State.h"

class Idle : public State<Enity> {
public:
    /// The one shared object, made on first use.
    static Idle* Instance();

    void Enter(Enity* owner) override;
    void Execute(Enity* owner) override;
    void Exit(Enity* owner) override;
};
