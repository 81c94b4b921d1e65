// Console control events from the signals that ask a program to end. The routines run inside the
// signal handler, so everything they and this file touch there is a lock-free atomic.

#include "compat/win32/Window_local.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <signal.h>

namespace {

constexpr int kMaxRoutines = 8;
std::atomic<PHANDLER_ROUTINE> g_routines[kMaxRoutines];
std::atomic<int> g_routineCount{0};

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

DWORD EventFor(int signalNumber) {
    switch (signalNumber) {
        case SIGINT:
            return CTRL_C_EVENT;
        case SIGHUP:
            return CTRL_CLOSE_EVENT;
        default:
            return CTRL_SHUTDOWN_EVENT;
    }
}

void OnSignal(int signalNumber) {
    const int savedErrno = errno;
    bool handled = false;
    for (int i = g_routineCount.load() - 1; i >= 0 && !handled; --i) {
        const PHANDLER_ROUTINE routine = g_routines[i].load();
        handled = routine != nullptr && routine(EventFor(signalNumber)) != FALSE;
    }
    if (handled) {
        win32compat::g_pump.consoleCtrlPending.store(true);
    } else {
        // As Windows' default routine would: the process ends (by the signal, once this returns).
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
    }
    errno = savedErrno;
}

void Install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) {
        sigaddset(&action.sa_mask, s);
    }
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) {
        sigaction(s, &action, nullptr);
    }
}

} // namespace

namespace win32compat {

bool ConsoleCtrlActive() {
    return g_routineCount.load() > 0;
}
bool TakeConsoleCtrlEvent() {
    return g_pump.consoleCtrlPending.exchange(false);
}

} // namespace win32compat

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add) {
    if (routine == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int count = g_routineCount.load();
    if (add) {
        if (count >= kMaxRoutines) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // The slot is filled before the count shows it to the handler.
        g_routines[count].store(routine);
        g_routineCount.store(count + 1);
        if (count == 0) {
            Install(OnSignal);
        }
        return TRUE;
    }
    for (int i = count - 1; i >= 0; --i) {
        if (g_routines[i].load() == routine) {
            for (int j = i; j + 1 < count; ++j) {
                g_routines[j].store(g_routines[j + 1].load());
            }
            g_routineCount.store(count - 1);
            g_routines[count - 1].store(nullptr);
            if (count == 1) {
                Install(SIG_DFL);
            }
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
