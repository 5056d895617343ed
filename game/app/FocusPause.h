#pragma once
// What the desktop window's focus means to the game: a player who clicks elsewhere during a
// level comes back to the pause board, not to a running level; anywhere else only the music
// waits for them.

class FocusPause {
public:
    /// During play: the pause button is pressed (the level waits for the player). Otherwise the
    /// music pauses, if it plays.
    void lost();
    /// The music paused by lost() plays on; a pause board stays until the player resumes.
    void gained();

private:
    bool musicPaused_ = false;
};
