#pragma once
// A state no character selects; it changes nothing.

#include "characters/Enity.h"
#include "characters/State.h"

class Attack : public State<Enity> {
public:
    /// The one shared object, made on first use.
    static Attack* Instance();

    void Enter(Enity* owner) override;
    void Execute(Enity* owner) override;
    void Exit(Enity* owner) override;
};
