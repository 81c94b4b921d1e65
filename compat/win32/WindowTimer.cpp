// The high-resolution counter and the message-queue timers, on one clock (CLOCK_MONOTONIC in
// nanoseconds, or the test clock).

#include "compat/win32/Window_local.h"

#include <win32_test.h>

#include <time.h>

#include <algorithm>

namespace win32compat {
namespace {

constexpr int64_t kFrequency = 1000000000;

bool g_fake = false;
int64_t g_fakeNow = 0;

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    int64_t period = 0; // nanoseconds
    int64_t due = 0;
    TIMERPROC callback = nullptr;
};

std::vector<Timer> g_timers;
UINT_PTR g_nextId = 1;

int64_t RealNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kFrequency + ts.tv_nsec;
}

} // namespace

int64_t NowNanoseconds() {
    return g_fake ? g_fakeNow : RealNow();
}
bool FakeClockOn() {
    return g_fake;
}

[[gnu::hot]] bool TakeDueTimer(MSG* msg) {
    if (g_timers.empty()) {
        return false; // no clock read: the main loop asks on every frame
    }
    int64_t now = NowNanoseconds();
    for (Timer& t : g_timers) {
        if (t.due <= now) {
            // One WM_TIMER however late: the next is a whole period from now, as Windows does.
            t.due = now + t.period;
            *msg = MSG{};
            msg->hwnd = t.window;
            msg->message = WM_TIMER;
            msg->wParam = t.id;
            msg->lParam = reinterpret_cast<LPARAM>(t.callback);
            msg->time = static_cast<DWORD>(static_cast<uint64_t>(now / 1000000));
            // Rotate so that several due timers take turns.
            std::rotate(g_timers.begin(), g_timers.begin() + (&t - g_timers.data()) + 1, g_timers.end());
            return true;
        }
    }
    return false;
}

int64_t MillisecondsToNextTimer() {
    if (g_timers.empty()) {
        return -1;
    }
    int64_t now = NowNanoseconds();
    int64_t best = INT64_MAX;
    for (const Timer& t : g_timers) {
        best = std::min(best, t.due - now);
    }
    return best <= 0 ? 0 : (best + 999999) / 1000000;
}

void DropTimersFor(HWND window) {
    std::erase_if(g_timers, [window](const Timer& t) { return t.window == window; });
}

void DropAllTimers() {
    g_timers.clear();
}

} // namespace win32compat

using namespace win32compat;

[[gnu::hot]] BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) {
        return FALSE;
    }
    count->QuadPart = NowNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        return FALSE;
    }
    frequency->QuadPart = kFrequency;
    return TRUE;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(static_cast<uint64_t>(NowNanoseconds() / 1000000));
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback) {
    if (window != nullptr && StateOf(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Windows clamps the period to at least 10 ms.
    int64_t period = static_cast<int64_t>(std::max<UINT>(milliseconds, 10)) * 1000000;
    if (window == nullptr) {
        // A thread timer always gets a fresh id; the given one is ignored, as on Windows.
        id = g_nextId++;
    }
    for (Timer& t : g_timers) {
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = NowNanoseconds() + period;
            t.callback = callback;
            return window == nullptr ? id : 1;
        }
    }
    g_timers.push_back(Timer{window, id, period, NowNanoseconds() + period, callback});
    return window == nullptr ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto it = std::find_if(g_timers.begin(), g_timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == g_timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_timers.erase(it);
    return TRUE;
}

void Win32TestUseFakeClock(bool on) {
    if (on && !g_fake) {
        g_fakeNow = RealNow();
    }
    g_fake = on;
}

void Win32TestAdvanceClock(int64_t nanoseconds) {
    if (nanoseconds > 0) {
        g_fakeNow += nanoseconds;
    }
}
