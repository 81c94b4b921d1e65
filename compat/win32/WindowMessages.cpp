// The message queue of the main thread and the translation of SDL events into WM_* messages.

#include "compat/win32/Window_local.h"

#include <win32_test.h>

#include <SDL.h>

#include <algorithm>
#include <deque>

namespace win32compat {

// Feeds a Win32-style message loop from SDL. Each PeekMessageW call runs Pump, which drains SDL's
// events through Translate; most results are queued by Post, while activation and session end go
// straight to the window procedure through SendMessageW. PeekMessageW then offers queued messages
// first, a posted quit next and due timers last, and GetMessageW repeats it with WaitMessage in
// between. Window procedures can run inside Pump and may destroy windows, so StateOf is asked
// again after a send before the window is used further. The Win32Test functions inject SDL events
// at the front of this same path.
constinit PumpFlags g_pump;

namespace {

// Waiting messages, oldest first, except for those Post is told to put at the front.
std::deque<MSG> g_queue;
int g_quitCode = 0;

MSG Make(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

// Buttons come from the caller's SDL mask, but Shift and Control from the state kept by NoteKey.
// Key events must therefore be translated in order with mouse events for the flags to fit.
WPARAM MouseFlags(uint32_t buttons) {
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) {
        flags |= MK_LBUTTON;
    }
    if (buttons & SDL_BUTTON_MMASK) {
        flags |= MK_MBUTTON;
    }
    if (buttons & SDL_BUTTON_RMASK) {
        flags |= MK_RBUTTON;
    }
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) {
        flags |= MK_SHIFT;
    }
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000) {
        flags |= MK_CONTROL;
    }
    return flags;
}

// Packs x into the low word and y into the high word. A negative coordinate keeps its low 16 bits,
// so -1 becomes 0xFFFF and the reader must take each word as signed.
LPARAM Position(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

void TranslateWindowEvent(HWND window, WindowState* state, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetActive(window, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetActive(window, false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size change while minimized is not passed on; the restore event below posts the
            // size once the window is back.
            if (!state->minimized) {
                Post(window, WM_SIZE, SIZE_RESTORED, Position(e.data1, e.data2));
            }
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            state->minimized = false;
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window->sdl, &w, &h);
            Post(window, WM_SIZE, SIZE_MAXIMIZED, Position(w, h));
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            // The flag makes a repeated minimize event post nothing.
            if (!state->minimized) {
                state->minimized = true;
                Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
            // A restore without a preceding minimize posts nothing here.
            if (state->minimized) {
                state->minimized = false;
                int w = 0, h = 0;
                SDL_GetWindowSizeInPixels(window->sdl, &w, &h);
                Post(window, WM_SIZE, SIZE_RESTORED, Position(w, h));
            }
            break;
        case SDL_WINDOWEVENT_SHOWN:
            state->visible = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            state->visible = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Post(window, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

// Builds the lParam of a key message. SDL's scancode for A is 4, so a first press gives 0x00040001
// and its release 0xC0040001. The scan code in bits 16 to 23 is SDL's, not that of a PC keyboard.
void TranslateKey(HWND window, const SDL_KeyboardEvent& e) {
    bool down = e.type == SDL_KEYDOWN;
    UINT vk = VirtualKeyForSdl(e.keysym.sym);
    if (vk == 0) {
        return;
    }
    // The second test covers the Alt key itself, whose own event may not carry the Alt modifier.
    bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    // Repeat count 1; bit 29 Alt held; bit 30 key was down before; bit 31 released.
    uint32_t bits = 1u | (static_cast<uint32_t>(e.keysym.scancode & 0xFF) << 16);
    if (alt) {
        bits |= 1u << 29;
    }
    if (!down || e.repeat) {
        bits |= 1u << 30;
    }
    if (!down) {
        bits |= 1u << 31;
    }
    bool sys = alt || vk == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Going through int32_t extends bit 31 as a sign where LPARAM is wider, so a release has a
    // negative lParam.
    Post(window, message, vk, static_cast<LPARAM>(static_cast<int32_t>(bits)));
}

// SIGTERM / SIGINT: the session ends, as a logoff would end it.
void EndSession() {
    for (HWND w : LiveWindows()) {
        LRESULT agreed = SendMessageW(w, WM_QUERYENDSESSION, 0, 0);
        // The window may have been destroyed while answering. One that remains is told its own
        // answer, and a refusal does not stop the round.
        if (StateOf(w) != nullptr) {
            SendMessageW(w, WM_ENDSESSION, agreed != 0 ? TRUE : FALSE, 0);
        }
    }
}

// A handled console control event waits until there is a window to tell.
bool SessionEndWaiting() {
    return ConsoleCtrlPending() && !LiveWindows().empty();
}

void Translate(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        EndSession();
        return;
    }
    // Display events belong to no single window, so they go to each live one before the lookup by
    // window id.
    if (e.type == SDL_DISPLAYEVENT) {
        for (HWND w : LiveWindows()) {
            Post(w, WM_DISPLAYCHANGE, 32, 0);
        }
        return;
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        // The held state is the keyboard's, whether or not a window takes the key.
        NoteKey(e.key.keysym.sym, e.type == SDL_KEYDOWN);
    }
    uint32_t id = 0;
    switch (e.type) {
        case SDL_WINDOWEVENT:
            id = e.window.windowID;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            id = e.key.windowID;
            break;
        case SDL_TEXTINPUT:
            id = e.text.windowID;
            break;
        case SDL_MOUSEMOTION:
            id = e.motion.windowID;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            id = e.button.windowID;
            break;
        default:
            return;
    }
    HWND window = WindowForSdlId(id);
    WindowState* state = StateOf(window);
    // The event may name a window that is already gone; it is dropped here, after NoteKey has
    // recorded any key.
    if (state == nullptr) {
        return;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(window, state, e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(window, e.key);
            break;
        case SDL_TEXTINPUT:
            // One message per UTF-16 unit: a character beyond U+FFFF arrives as two WM_CHAR
            // messages, high surrogate first.
            for (char16_t unit : FromUtf8(e.text.text)) {
                Post(window, WM_CHAR, unit, 1);
            }
            break;
        case SDL_MOUSEMOTION:
            state->lastMouseX = e.motion.x;
            state->lastMouseY = e.motion.y;
            Post(window, WM_MOUSEMOVE, MouseFlags(e.motion.state), Position(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            UINT message = 0;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                    break;
                case SDL_BUTTON_MIDDLE:
                    message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                    break;
                case SDL_BUTTON_RIGHT:
                    message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                    break;
                default:
                    // Other buttons post nothing and leave the last mouse position as it was.
                    return;
            }
            state->lastMouseX = e.button.x;
            state->lastMouseY = e.button.y;
            // A button event names just the button that changed, so the full set of held buttons
            // is asked of SDL.
            Post(window, message, MouseFlags(SDL_GetMouseState(nullptr, nullptr)),
                 Position(e.button.x, e.button.y));
            break;
        }
        default:
            break;
    }
}

void Pump() {
    if (!EnsureVideo()) {
        return;
    }
    SDL_PumpEvents();
    // Peeping takes what the pump queued; polling would pump again for every event.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        Translate(e);
    }
    // The order matters: the event is taken only once a window exists to hear of it, and otherwise
    // stays pending for a later call.
    if (SessionEndWaiting() && TakeConsoleCtrlEvent()) {
        EndSession();
    }
}

// A null window accepts messages of every window, and two zero bounds accept every message.
// Otherwise both bounds are inclusive.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && m.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return m.message >= filterMin && m.message <= filterMax;
}

bool PushToSdl(SDL_Event& e) {
    if (!EnsureVideo()) {
        return false;
    }
    // SDL_PushEvent returns 1 for a queued event, 0 for one a filter dropped and a negative value
    // on error; the last two both count as failure.
    return SDL_PushEvent(&e) == 1;
}

uint32_t NewestSdlId() {
    HWND w = NewestWindow();
    // SDL gives no window the id 0, so it stands for "no window".
    return w ? StateOf(w)->sdlId : 0;
}

} // namespace

// Does not check the window; PostMessageW does that for outside callers. Nothing runs until the
// message is fetched and dispatched.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    MSG m = Make(window, message, wParam, lParam);
    if (front) {
        g_queue.push_front(m);
    } else {
        g_queue.push_back(m);
    }
}

// Removes what is still queued for a window, so that a later fetch cannot return its handle from
// here.
void DropMessagesFor(HWND window) {
    std::erase_if(g_queue, [window](const MSG& m) { return m.hwnd == window; });
}

void SetActive(HWND window, bool active) {
    WindowState* state = StateOf(window);
    // Repeated focus events end here, so a window is told of a change once.
    if (state == nullptr || state->active == active) {
        return;
    }
    if (active) {
        for (HWND other : LiveWindows()) {
            if (other != window && StateOf(other) && StateOf(other)->active) {
                // Cleared before the send, so a handler that looks or calls back in already finds
                // the window inactive.
                StateOf(other)->active = false;
                SendMessageW(other, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
            }
        }
        state->active = true;
        SendMessageW(window, WM_ACTIVATEAPP, TRUE, 0);
        // The handler just called may have destroyed the window, and state would then point at
        // nothing usable.
        if (StateOf(window) != nullptr) {
            SendMessageW(window, WM_ACTIVATE, MAKELONG(WA_ACTIVE, state->minimized ? 1 : 0), 0);
        }
    } else {
        state->active = false;
        // The releases of keys held now may go to another program. Without this, a Shift held
        // while switching away would still count as down on return.
        ClearKeys();
        SendMessageW(window, WM_ACTIVATE, MAKELONG(WA_INACTIVE, state->minimized ? 1 : 0), 0);
        if (StateOf(window) != nullptr) {
            SendMessageW(window, WM_ACTIVATEAPP, FALSE, 0);
        }
    }
}

} // namespace win32compat

using namespace win32compat;

[[gnu::hot]] BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (msg == nullptr) {
        return FALSE;
    }
    Pump();
    // Takes the oldest match, not simply the front; messages that do not match keep their place.
    auto it = std::find_if(g_queue.begin(), g_queue.end(),
                           [&](const MSG& m) { return Matches(m, window, filterMin, filterMax); });
    if (it != g_queue.end()) {
        *msg = *it;
        if (remove & PM_REMOVE) {
            g_queue.erase(it);
        }
        return TRUE;
    }
    // Quit is a flag and not a queue entry, so matching messages already queued are delivered
    // first. It belongs to no window, hence the null test, and a zero bound leaves that side of
    // the range open.
    if (g_pump.quitPosted && window == nullptr && (filterMin == 0 || filterMin <= WM_QUIT) &&
        (filterMax == 0 || filterMax >= WM_QUIT)) {
        *msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(g_quitCode)), 0);
        if (remove & PM_REMOVE) {
            g_pump.quitPosted = false;
        }
        return TRUE;
    }
    if ((filterMin == 0 && filterMax == 0) || (filterMin <= WM_TIMER && filterMax >= WM_TIMER)) {
        MSG timer{};
        if (TakeDueTimer(&timer) && (window == nullptr || timer.hwnd == window)) {
            *msg = timer;
            // TakeDueTimer has already consumed the timer. A caller that only looks must find it
            // again, so it moves into the queue.
            if ((remove & PM_REMOVE) == 0) {
                g_queue.push_front(timer);
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    while (!PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) {
        // The wait can end with nothing for this caller, for instance on its time limit or a
        // message outside the filter, so the loop looks again.
        WaitMessage();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    // Work is already at hand; sleeping now could hold it back until some unrelated event arrives.
    if (!g_queue.empty() || g_pump.quitPosted || SessionEndWaiting()) {
        return TRUE;
    }
    if (!EnsureVideo()) {
        return FALSE;
    }
    // 0 means a timer is due and a negative value that none is set. With 250 ms to go the wait is
    // 250, or 100 if console control events are watched; with no timer it is endless or, again,
    // 100.
    int64_t toTimer = MillisecondsToNextTimer();
    if (toTimer == 0) {
        return TRUE;
    }
    // A fake clock does not move while we sleep: wake up now and then so the caller looks again.
    int timeout =
        FakeClockOn() ? 10 : (toTimer < 0 ? -1 : static_cast<int>(std::min<int64_t>(toTimer, 1 << 30)));
    // A signal wakes no SDL wait: look for a console control event now and then.
    if (ConsoleCtrlActive() && (timeout < 0 || timeout > 100)) {
        timeout = 100;
    }
    // Passing null leaves the event that ended the wait in SDL's queue, where the next Pump finds
    // it.
    if (timeout < 0) {
        SDL_WaitEvent(nullptr);
    } else {
        SDL_WaitEventTimeout(nullptr, timeout);
    }
    return TRUE;
}

// Handles just the four keys whose virtual-key code equals their control character, such as 13 for
// Return. Printable text comes from SDL_TEXTINPUT instead, and translating it here as well would
// double it.
BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    switch (msg->wParam) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
            // The character comes before any later input, as Windows' translation does.
            Post(msg->hwnd, WM_CHAR, msg->wParam, msg->lParam & 0xFFFFFFFF, true);
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    // For a timer message a nonzero lParam is the callback's address. It is called in place of the
    // window procedure, and its result is reported as 0.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
        callback(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A null window is accepted and queues a message that belongs to no window; a handle without state
// is refused.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && StateOf(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

// Calls the procedure at once, ahead of anything queued. A window that is gone or has no procedure
// yields 0, the same as a handler that returns 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = StateOf(window);
    if (state == nullptr || state->proc == nullptr) {
        return 0;
    }
    return state->proc(window, message, wParam, lParam);
}

// Further calls before the quit is fetched replace the exit code but still give one WM_QUIT.
void PostQuitMessage(int exitCode) {
    g_pump.quitPosted = true;
    g_quitCode = exitCode;
}

bool Win32TestPushKey(const char* sdlKeyName, bool down, bool repeat, bool alt) {
    SDL_Keycode key = sdlKeyName ? SDL_GetKeyFromName(sdlKeyName) : SDLK_UNKNOWN;
    if (key == SDLK_UNKNOWN) {
        return false;
    }
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = NewestSdlId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // Alt is set in this event alone. The message becomes a WM_SYSKEY one, but VK_MENU does not
    // become held.
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    return PushToSdl(e);
}

bool Win32TestPushText(const char* utf8) {
    // The limit includes the terminating null. Longer text is refused, since cutting it could
    // split a UTF-8 character.
    if (utf8 == nullptr || SDL_strlen(utf8) >= SDL_TEXTINPUTEVENT_TEXT_SIZE) {
        return false;
    }
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = NewestSdlId();
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return PushToSdl(e);
}

// A pushed event does not change SDL's own mouse state, so the button flags of the resulting
// message show the real mouse and not this button.
bool Win32TestPushButton(int sdlButton, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = NewestSdlId();
    e.button.button = static_cast<Uint8>(sdlButton);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return PushToSdl(e);
}

// The event's button mask stays zero, so the message carries no button flags, though Shift and
// Control can still appear.
bool Win32TestPushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = NewestSdlId();
    e.motion.x = x;
    e.motion.y = y;
    return PushToSdl(e);
}

bool Win32TestPushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return PushToSdl(e);
}

// Width and height matter for Resized alone. Restored reads the size from the real window, and the
// others use none.
bool Win32TestPushWindowEvent(Win32TestWindowEvent event, int width, int height) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = NewestSdlId();
    switch (event) {
        case Win32TestWindowEvent::FocusGained:
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case Win32TestWindowEvent::FocusLost:
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case Win32TestWindowEvent::Close:
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            break;
        case Win32TestWindowEvent::Resized:
            e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
            break;
        case Win32TestWindowEvent::Minimized:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case Win32TestWindowEvent::Restored:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
    }
    e.window.data1 = width;
    e.window.data2 = height;
    return PushToSdl(e);
}

int32_t Win32TestSdlKey(const char* name) {
    return name ? SDL_GetKeyFromName(name) : 0;
}
UINT Win32TestVirtualKey(int32_t sdlKeycode) {
    return VirtualKeyForSdl(sdlKeycode);
}

void Win32TestResetQueue() {
    if (EnsureVideo()) {
        // Pumping first brings in what the system still holds, so the flush discards that too and
        // it cannot surface in the next test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    g_queue.clear();
    g_pump.quitPosted = false;
    g_quitCode = 0;
    // Called for its effect: a pending console control event is taken and thrown away.
    TakeConsoleCtrlEvent();
    DropAllTimers();
    ClearKeys();
}
