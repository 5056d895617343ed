#include "engine/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace engine {
namespace {

// Written by a signal handler: the process-wide flag the frame loops look at.
volatile std::sig_atomic_t g_received = 0;
std::atomic<bool> g_installed{false};

extern "C" void noteQuitSignal(int signal) {
    g_received = signal;
}

}  // namespace

void QuitSignals::install() {
    if (g_installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns instead of waiting on
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int QuitSignals::received() {
    return g_received;
}

int QuitSignals::exitStatus() {
    const int signal = g_received;
    return signal ? 128 + signal : 0;
}

void QuitSignals::clear() {
    g_received = 0;
}

}  // namespace engine
