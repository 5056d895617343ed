#pragma once
// SIGTERM, SIGINT and SIGHUP end the game the way closing its window does: the handlers only
// note the signal, the frame loop sees it and stops, and the program goes through its normal
// exit (the stores are closed) with the exit status 128 + the signal. A blocking read (a script
// on standard input) is interrupted rather than resumed, so it ends at once too.

namespace engine {

class QuitSignals {
public:
    QuitSignals() = delete;

    /// Installs the handlers (once; later calls do nothing).
    static void install();
    /// The signal that asked the game to end, or 0.
    static int received();
    /// 128 + the signal, the status a shell reports for it; 0 when none came.
    static int exitStatus();
    /// Forgets a signal (tests).
    static void clear();
};

}  // namespace engine
