#pragma once
// Tells the player, at most once a run, that the saved settings (sound setting, hearts, best
// score) are in trouble: the file was damaged and the settings started afresh, or it cannot be
// written just now (a read-only or full disk, another program holding it) and what changes is
// kept in memory until it can be. The message goes through the host's message box (a headless
// run logs it) at start-up or at the save that failed; play goes on either way.

#include <string>

class SavedDataNotice {
public:
    SavedDataNotice() = delete;

    /// Looks at what the settings store has reported since it was opened and tells the player
    /// of the first problem, unless they have been told in this run already. Called after the
    /// store is opened and after each save.
    static void check();
    /// Whether the player has been told in this run.
    static bool told() { return told_; }
    /// The text shown for a store warning.
    static std::string messageFor(const std::string& warning);
    /// Forgets that the player was told (a test starting a new run).
    static void reset() { told_ = false; }

    static constexpr const char* kTitle = "Saved data";

private:
    static bool told_;
};
