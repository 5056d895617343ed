#pragma once
// One call that returns every piece of process-wide state, the engine's and the game's, to
// its start-up value, as if the process had just started (before GameApplication's start-up):
//   - the engine's own (engine::resetProcessState): scenes, listeners, actions, timers,
//     caches, the view, the backends, file search folders, the settings store, the log, the
//     random generator, the particle-file cache;
//   - every GameData field (Level 1, Life 5, Heart 1, timeLimit 25, delayWave1 1, delayWave2
//     0.7, everything else 0 or false), Mode and the flags that GameData::reset keeps
//     included;
//   - the walking speeds: Wolf 300, Fox 300, Bat 500, Bird 400, Hunter 400;
//   - the ultimate's running count;
//   - GameSharing's handlers, request flag and score (-1);
//   - the sound player's music flags and its list of played effects;
//   - the Helper singleton (made again at its next use, listening to the rewarded video then
//     installed), the platform's bindings (the local stand-ins come back at the next use),
//     the host activity's method table, the native callbacks' handlers and the saved-data
//     notice;
//   - the game's parts installed again (installGameParts), as the desktop entry does.
// It is for tests, replays and tools that run several sessions in one process, never for
// play: the running scene and everything in it is destroyed, and nothing is saved.
// The character states, which hold nothing, the sound player's node and the one application
// object (nativeEntry makes it once a process) stay.

void resetProcessState();

/// The part of it that leaves the engine and the platform alone: every GameData field and the
/// walking speeds back to their start-up values (a test between the cases of a table).
void resetGameDataToStartUp();
