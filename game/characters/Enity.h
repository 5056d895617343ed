#pragma once
// The base of every figure on the path: the girl, the enemies and the allies.
// A character's per-frame update runs exactly while it is in the running scene; its state
// (how it looks) is chosen only through walk(), stop() and death().

#include <engine/Sprite.h>

class Enity : public engine::Sprite {
public:
    /// Clears the death flag. Every character but the girl runs it when it is created.
    virtual void initOptions();
    /// Puts the character into its standing state.
    virtual void stop() = 0;
    /// Puts the character into its walking state.
    virtual void walk() = 0;
    /// The fly-away of a killed character: the flag is set at once, the sprite goes up one
    /// screen height to a random x over 0.3 s and then removes itself.
    virtual void death();
    /// True once the character was killed or has left the bottom of the screen.
    virtual bool isDeath();

    void onEnter() override;
    void onExit() override;

protected:
    Enity() = default;

    bool deathFlag = false;
};
