/*
 * Turns SIGINT and SIGTERM into a flag to be polled, so the ending itself runs in ordinary code
 * and not inside the handler.
 */
#include "game/runtime/app/QuitSignal.h"

#include <csignal>

namespace {

// volatile sig_atomic_t is a type the language lets a signal handler write.
volatile std::sig_atomic_t g_quitSignal = 0;

extern "C" void OnQuitSignal(int) { g_quitSignal = 1; }

} // namespace

void InstallQuitSignals()
{
    // Zeroed flags leave SA_RESTART off, so a blocking system call may return early with EINTR.
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalled() { return g_quitSignal != 0; }

void ResetQuitSignal() { g_quitSignal = 0; }
