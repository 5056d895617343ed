#pragma once
// Every piece of the engine's process-wide state back to its start-up value, in one call:
//   - the runtime: scenes and transitions, touch and key listeners and the touches in flight,
//     actions, timers, queued input and posted call-backs, the render queue, frame count and
//     simulated time, the frame interval, drawing and loop flags, the input observer, the
//     view (none: the design size reads 750 x 1134 again) and the backends (renderer, audio
//     and host unset: the null stand-ins answer);
//   - the sprite-frame and texture caches and the pending releases;
//   - the GL context attributes asked for before the view;
//   - file look-up: the asset root and the writable path back to ".", no search folders, no
//     remembered look-ups;
//   - the settings store closed (what it held unsaved is tried once more, then dropped);
//   - the log's kept lines dropped and its echo to stderr on again (line numbers keep
//     counting, so an index taken before never names a later line);
//   - the shared random generator back on its fixed start-up seed;
//   - the parsed particle files and the particle problems already reported;
//   - the work counters at zero.
// For tests, replays and tools that run many sessions in one process; never called during
// play (everything on screen goes). Main thread only.

namespace engine {

void resetProcessState();

}  // namespace engine
