#pragma once
// The tiny per-character machine: it remembers the state last set and applies it at once.
// It is not ticked per frame and never calls Enter or Exit.

#include "characters/Enity.h"
#include "characters/State.h"

template <class entity_type>
class StateMachine {
public:
    /// The owner is not owned; it owns the machine.
    explicit StateMachine(Enity* entity) : owner(entity) {}
    virtual ~StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    /// Stores the state and applies it, even when it is already the current one.
    void setCurrentState(State<Enity>* state) {
        currentState = state;
        Update();
    }
    /// Runs the current state's effect on the owner.
    void Update() const {
        if (currentState) currentState->Execute(owner);
    }
    State<Enity>* getCurrentState() const { return currentState; }

private:
    Enity* owner;
    State<Enity>* currentState = nullptr;
};
