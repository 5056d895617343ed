#pragma once
// How a row of digit sprites is laid out around the position it is given: growing to the
// right of it, centred on it, or growing to the left of it.

enum class NumberAlignment : int {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};
