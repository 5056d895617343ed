#pragma once
// A look a character can take. States hold no data: one shared object per state serves
// every character, and a state only changes how its owner is drawn.

template <class entity_type>
class State {
public:
    virtual ~State() = default;
    virtual void Enter(entity_type* owner) = 0;
    virtual void Execute(entity_type* owner) = 0;
    virtual void Exit(entity_type* owner) = 0;
};
