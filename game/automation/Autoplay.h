#pragma once
// The bot that taps for the player (--autoplay). In a level it touches the screen to start,
// then, before each frame, taps a lane's target when an enemy or an item is centred on it,
// judging the lane as the level will: it never taps while the tap would hit an ally, and it
// accepts a miss on a character only when the same tap goes on to hit an enemy behind it.
// It queues its touches as a finger would, so a recorded run replays them. Outside levels it
// does nothing.

#include <array>
#include <cstdint>
#include <vector>

#include <engine/Math.h>

class BaseGameScene;

class Autoplay {
public:
    /// What a tap on one lane's target would do now.
    enum class Outcome { Nothing, Wait, Tap };

    /// Before each frame: queues the touches for it.
    void beforeStep();

    /// The tap rule for one target zone (its box on the screen) against the level's characters
    /// and items, in the level's own order: Tap when the first one the tap would judge is an
    /// enemy (or, with no character hit in the column, an item) centred on the zone, passing
    /// over characters it would only miss; Wait when the tap would hit an ally, would only
    /// miss, or nothing is centred yet.
    static Outcome judgeLane(const BaseGameScene& level, const engine::Rect& zone);

private:
    /// The level's characters and items on the screen, in its order (none for those gone).
    struct Boxes {
        std::vector<engine::Rect> characters, items;
        void measure(const BaseGameScene& level);
    };
    /// The same, with the boxes worked out by the caller (once for all four lanes).
    static Outcome judgeLane(const BaseGameScene& level, const Boxes& boxes, const engine::Rect& zone);

    static constexpr int kLaneTouch = 20;
    static constexpr int kStartTouch = 30;

    Boxes boxes_;
    std::array<bool, 4> held{};
    bool startHeld = false;
};
