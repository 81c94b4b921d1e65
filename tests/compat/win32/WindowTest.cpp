// The window stand-in: SDL input to WM_* messages, window life cycle, queue order, timers on the
// test clock, the named mutex across processes, the user's language.

#include <win32_test.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One message as it was delivered. For messages such as WM_GETMINMAXINFO lParam points to data
// that lives only during the call, so tests may compare the message kind later but must not follow
// the pointer.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Shared by the window procedure, the message loops and the timer callback, which all append to
// it. It is a global because those callbacks have no parameter through which a test could pass its
// own list. SetUp empties it, and tests empty it again to drop the messages of their preparation.
std::vector<Seen> g_seen;
// What the window procedure answers to WM_CREATE: 0 lets the creation go on, -1 refuses it. SetUp
// puts it back to 0.
LRESULT g_createAnswer = 0;

// Records before it handles, so that messages sent from inside DefWindowProcW come after the one
// that caused them. A close, for example, is seen before the destroy it leads to.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(Seen{message, wParam, lParam});
    if (message == WM_CREATE) {
        return g_createAnswer;
    }
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Smaller than the 640 by 480 client area the tests ask for, so the limit does not change
        // the size they check.
        info->ptMinTrackSize = POINT{320, 240};
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Messages of interest only: the offscreen driver adds some window events of its own.
std::vector<Seen> Only(std::initializer_list<UINT> kinds) {
    // The outer loop runs over the recorded messages, so the result keeps their order of arrival
    // whatever the order of the kinds.
    std::vector<Seen> out;
    for (const Seen& s : g_seen) {
        for (UINT k : kinds) {
            if (s.message == k) {
                out.push_back(s);
            }
        }
    }
    return out;
}

// Handles everything that is queued and returns without waiting. Messages that are posted while it
// runs are handled in the same pass.
void DrainAndDispatch() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT belongs to no window, so dispatching it would not reach the recording procedure.
        // It is recorded here, and the loop goes on instead of ending, so that anything behind it
        // would be seen too.
        if (msg.message == WM_QUIT) {
            g_seen.push_back(Seen{WM_QUIT, msg.wParam, 0});
            continue;
        }
        // Makes the WM_CHAR for keys that have a character. It is queued, not sent, so a later
        // turn of this loop delivers it.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Registers the window class and empties the queue, the record and the WM_CREATE answer around
// each test, since all of these outlive a single test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = u"TestClass";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        Win32TestResetQueue();
        g_seen.clear();
        g_createAnswer = 0;
    }
    void TearDown() override {
        // Some tests destroy the window themselves, so the handle is checked first. The window has
        // to go before UnregisterClassW, because a class cannot be removed while a window of it
        // exists.
        if (window_ != nullptr && IsWindow(window_)) {
            DestroyWindow(window_);
        }
        Win32TestResetQueue();
        EXPECT_TRUE(UnregisterClassW(u"TestClass", nullptr));
    }
    // Takes the client size as given and grows it by the frame. With frame f and caption c the
    // window becomes 640 + 2f wide and 480 + 2f + c high. left and top turn negative, hence the
    // subtractions. The handle is kept in window_ so that TearDown can destroy it.
    HWND MakeWindow(DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) {
        RECT r{0, 0, 640, 480};
        AdjustWindowRectEx(&r, style, FALSE, 0);
        window_ = CreateWindowExW(0, u"TestClass", u"Test", style, 10, 10, r.right - r.left, r.bottom - r.top,
                                  nullptr, nullptr, nullptr, nullptr);
        return window_;
    }
    HWND window_ = nullptr;
};

TEST(WindowKeys, SdlKeysMapToVirtualKeys) {
    // Several keys may share one code: both Enter keys give VK_RETURN and both Ctrl keys
    // VK_CONTROL.
    struct Row {
        const char* sdlName;
        UINT vk;
    } rows[] = {
        {"A", 'A'},
        {"Z", 'Z'},
        {"0", '0'},
        {"9", '9'},
        {"F1", VK_F1},
        {"F12", VK_F12},
        {"Return", VK_RETURN},
        {"Keypad Enter", VK_RETURN},
        {"Backspace", VK_BACK},
        {"Tab", VK_TAB},
        {"Escape", VK_ESCAPE},
        {"Space", VK_SPACE},
        {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT},
        {"Home", VK_HOME},
        {"End", VK_END},
        {"Left", VK_LEFT},
        {"Up", VK_UP},
        {"Right", VK_RIGHT},
        {"Down", VK_DOWN},
        {"Delete", VK_DELETE},
        {"Insert", VK_INSERT},
        {"Left Ctrl", VK_CONTROL},
        {"Right Ctrl", VK_CONTROL},
        {"Left Shift", VK_SHIFT},
        {"Left Alt", VK_MENU},
        {"`", VK_OEM_3},
        {"-", VK_OEM_MINUS},
        {"Keypad 5", VK_NUMPAD0 + 5},
        {"Keypad +", VK_ADD},
        {"Pause", VK_PAUSE},
    };
    for (const Row& row : rows) {
        int32_t key = Win32TestSdlKey(row.sdlName);
        // 0 means that the key name is unknown. Stopping here keeps a misspelt row apart from a
        // wrong mapping.
        ASSERT_NE(key, 0) << row.sdlName;
        EXPECT_EQ(Win32TestVirtualKey(key), row.vk) << row.sdlName;
    }
    // Keys Windows has no code for give no message at all.
    EXPECT_EQ(Win32TestVirtualKey(Win32TestSdlKey("AudioPlay")), 0u);
}

TEST_F(WindowTest, CreationSendsMinMaxCreateAndFirstSizeThenShowActivates) {
    ASSERT_NE(MakeWindow(), nullptr);
    // WM_ACTIVATE is in the list so that its absence is checked: three messages, not four, mean
    // that creating a window does not activate it.
    auto created = Only({WM_GETMINMAXINFO, WM_CREATE, WM_SIZE, WM_ACTIVATE});
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0].message, static_cast<UINT>(WM_GETMINMAXINFO));
    EXPECT_EQ(created[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(created[2].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(created[2].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // The low word is the width and the high word the height, both of the client area and not of
    // the larger window that was asked for.
    EXPECT_EQ(LOWORD(created[2].lParam), 640);
    EXPECT_EQ(HIWORD(created[2].lParam), 480);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    g_seen.clear();
    ShowWindow(window_, SW_SHOWNORMAL);
    auto shown = Only({WM_ACTIVATEAPP, WM_ACTIVATE});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(shown[0].wParam, static_cast<WPARAM>(TRUE));
    // The low word alone holds the activation. The high word tells whether the window is
    // minimised, so the whole value is not compared.
    EXPECT_EQ(LOWORD(shown[1].wParam), WA_ACTIVE);

    // Minimising sends the size and gives up the activation; restoring brings both back.
    g_seen.clear();
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window_));
    ShowWindow(window_, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window_));
    auto cycle = Only({WM_SIZE, WM_ACTIVATE});
    // Two pairs are expected, size before activation each time. A repeated size or activation
    // message would change the count.
    ASSERT_EQ(cycle.size(), 4u);
    EXPECT_EQ(cycle[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(LOWORD(cycle[1].wParam), WA_INACTIVE);
    EXPECT_EQ(cycle[2].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(cycle[3].wParam), WA_ACTIVE);
}

TEST_F(WindowTest, CreateAnswerMinusOneFailsAndUnknownClassFails) {
    g_createAnswer = -1;
    // A refused creation gives a null handle, so window_ is null and TearDown has nothing to
    // destroy. The window existed long enough to get its WM_DESTROY, so a procedure that refuses
    // must cope with that message.
    EXPECT_EQ(MakeWindow(), nullptr);
    EXPECT_FALSE(Only({WM_DESTROY}).empty());
    g_createAnswer = 0;
    // Called directly and not through MakeWindow, which uses the registered class.
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, InputEventsBecomeMessagesInOrder) {
    ASSERT_NE(MakeWindow(), nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    // Drops what creating and showing the window sent, so that the indices used below start at the
    // first key.
    g_seen.clear();
    ASSERT_TRUE(Win32TestPushKey("Backspace", true));
    ASSERT_TRUE(Win32TestPushKey("Backspace", true, true)); // auto-repeat
    ASSERT_TRUE(Win32TestPushKey("Backspace", false));
    // One push gives four WM_CHAR, as each carries one UTF-16 unit. C3 A9 is U+00E9. The last four
    // bytes are U+1F600, which becomes a surrogate pair: 0x1F600 - 0x10000 = 0xF600, so the high
    // unit is 0xD800 + 0x3D = 0xD83D and the low one 0xDC00 + 0x200 = 0xDE00.
    ASSERT_TRUE(Win32TestPushText("a\xC3\xA9\xF0\x9F\x98\x80")); // a, e-acute, one astral character
    // The button numbers are SDL's, where 3 is the right button and 2 the middle one.
    ASSERT_TRUE(Win32TestPushButton(3, true, 4, 2));
    ASSERT_TRUE(Win32TestPushButton(3, false, 4, 2));
    ASSERT_TRUE(Win32TestPushButton(2, true, 5, 6));
    ASSERT_TRUE(Win32TestPushMotion(700, 500));
    // F10 gives WM_SYSKEYDOWN without Alt, as on Windows. The X after it gives one because Alt is
    // held.
    ASSERT_TRUE(Win32TestPushKey("F10", true));
    ASSERT_TRUE(Win32TestPushKey("X", true, false, true)); // with Alt held
    DrainAndDispatch();

    // WM_LBUTTONDOWN is not expected. It is in the list so that a button mapped to the wrong side
    // makes the count fail.
    auto got = Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                     WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MOUSEMOVE});
    // The character of each Backspace follows its key-down directly, ahead of the events pushed
    // later, and the release has no character. The zeros of the mouse rows are fillers: there
    // wParam holds the button and key state, and the loop does not compare it.
    struct Want {
        UINT message;
        WPARAM wParam;
    } want[] = {
        {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8},
        {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8},
        {WM_KEYUP, VK_BACK},   {WM_CHAR, u'a'},
        {WM_CHAR, 0xE9},       {WM_CHAR, 0xD83D},
        {WM_CHAR, 0xDE00},     {WM_RBUTTONDOWN, 0},
        {WM_RBUTTONUP, 0},     {WM_MBUTTONDOWN, 0},
        {WM_MOUSEMOVE, 0},     {WM_SYSKEYDOWN, VK_F10},
        {WM_SYSKEYDOWN, 'X'},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, want[i].message) << i;
        if (want[i].message != WM_RBUTTONDOWN && want[i].message != WM_RBUTTONUP &&
            want[i].message != WM_MBUTTONDOWN && want[i].message != WM_MOUSEMOVE) {
            EXPECT_EQ(got[i].wParam, want[i].wParam) << i;
        }
    }
    // Repeat flag (bit 30) on the repeat only; release carries bits 30 and 31.
    EXPECT_EQ(got[0].lParam & (1 << 30), 0);
    EXPECT_NE(got[2].lParam & (1 << 30), 0);
    // Bit 31 is the sign bit of a 32-bit value, so it is tested on an unsigned one. Index 4 is the
    // release of Backspace.
    EXPECT_NE(static_cast<uint32_t>(got[4].lParam) & 0x80000000u, 0u);
    // Client pixel positions, y down.
    EXPECT_EQ(LOWORD(got[9].lParam), 4);
    EXPECT_EQ(HIWORD(got[9].lParam), 2);
    // The point (700, 500) lies outside the 640 by 480 client area and is passed on as it is, not
    // clamped to the window.
    EXPECT_EQ(LOWORD(got[12].lParam), 700);
    EXPECT_EQ(HIWORD(got[12].lParam), 500);

    // The cursor, read back through screen coordinates, is where the last event left it.
    POINT p{};
    // GetCursorPos answers in screen coordinates, so the point has to be converted back before it
    // can be compared with what was pushed.
    ASSERT_TRUE(GetCursorPos(&p));
    ASSERT_TRUE(ScreenToClient(window_, &p));
    EXPECT_EQ(p.x, 700);
    EXPECT_EQ(p.y, 500);
}

TEST_F(WindowTest, LeftControlStateFollowsKeysAndClearsOnFocusLoss) {
    ASSERT_NE(MakeWindow(), nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    ASSERT_TRUE(Win32TestPushKey("Left Ctrl", true));
    DrainAndDispatch();
    // The top bit says that the key is down now. It is masked out because the rest of the result
    // is not part of the check.
    EXPECT_NE(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL) & 0x8000, 0);
    // The order matters: with the right key pressed before the left one is released, VK_CONTROL
    // has to stay down throughout. It must therefore follow both keys and not just the last event.
    ASSERT_TRUE(Win32TestPushKey("Right Ctrl", true));
    ASSERT_TRUE(Win32TestPushKey("Left Ctrl", false));
    DrainAndDispatch();
    EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0); // the right one is still held

    g_seen.clear();
    // The right key is still held here. Its release would go to whatever window has the focus
    // next, so the state has to be cleared at the loss or Ctrl would seem stuck.
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::FocusLost));
    DrainAndDispatch();
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    auto lost = Only({WM_ACTIVATE, WM_ACTIVATEAPP});
    ASSERT_EQ(lost.size(), 2u);
    // On a loss the window is told before the application. On a gain the order is the reverse.
    EXPECT_EQ(LOWORD(lost[0].wParam), WA_INACTIVE);
    EXPECT_EQ(lost[1].wParam, static_cast<WPARAM>(FALSE));

    // A second loss changes nothing; a gain activates again.
    g_seen.clear();
    // Just two messages are expected from these two events, both from the gain. The window is
    // already inactive, so the repeated loss adds none.
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::FocusLost));
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::FocusGained));
    DrainAndDispatch();
    auto regained = Only({WM_ACTIVATE, WM_ACTIVATEAPP});
    ASSERT_EQ(regained.size(), 2u);
    EXPECT_EQ(regained[0].message, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(LOWORD(regained[1].wParam), WA_ACTIVE);
}

TEST_F(WindowTest, WindowEventsAndQuitSignal) {
    ASSERT_NE(MakeWindow(), nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    g_seen.clear();
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::Resized, 800, 600));
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::Minimized));
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::Restored));
    ASSERT_TRUE(Win32TestPushWindowEvent(Win32TestWindowEvent::Close));
    // Pushed last and still recorded first, because its messages are sent straight to the window
    // procedure and do not wait in the queue.
    ASSERT_TRUE(Win32TestPushQuit());
    MSG msg;
    // DrainAndDispatch would pass WM_CLOSE on and so destroy the window, hence a loop of its own.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_CLOSE is only recorded here: the default handling would destroy the window.
        if (msg.message == WM_CLOSE) {
            g_seen.push_back(Seen{WM_CLOSE, 0, 0});
        } else {
            DispatchMessageW(&msg);
        }
    }
    auto got = Only({WM_SIZE, WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION});
    // Two messages for the end of the session, three sizes and one close.
    ASSERT_EQ(got.size(), 6u);
    // The logoff is sent while the queue is pumped, ahead of the posted messages.
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_QUERYENDSESSION));
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_ENDSESSION));
    // TRUE says that the session really ends. The procedure leaves the question before it to
    // DefWindowProcW, whose answer agrees.
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(got[2].lParam), 800);
    EXPECT_EQ(HIWORD(got[2].lParam), 600);
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(got[4].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(got[5].message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(WindowTest, QuitComesAfterPostedMessagesAndDestroyDropsPending) {
    ASSERT_NE(MakeWindow(), nullptr);
    g_seen.clear();
    PostMessageW(window_, WM_USER, 1, 0);
    // Posted between two user messages but delivered after both: quitting is held back until no
    // posted message is left. The 7 is the exit code and arrives in wParam.
    PostQuitMessage(7);
    PostMessageW(window_, WM_USER, 2, 0);
    DrainAndDispatch();
    auto got = Only({WM_USER, WM_QUIT});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_EQ(got[1].wParam, 2u);
    EXPECT_EQ(got[2].message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(got[2].wParam, 7u);

    // Messages still queued for a window die with it (no dispatch to a freed handle).
    PostMessageW(window_, WM_USER, 3, 0);
    // The message with wParam 3 is queued and not yet delivered, so clearing the record does not
    // hide it. If it outlived the window, the drain below would record it.
    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(window_));
    EXPECT_EQ(Only({WM_DESTROY}).size(), 1u);
    EXPECT_FALSE(IsWindow(window_));
    window_ = nullptr;
    DrainAndDispatch();
    EXPECT_TRUE(Only({WM_USER}).empty());

    // The next window takes the kept SDL window and works as before.
    ASSERT_NE(MakeWindow(), nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right, 640);
}

TEST_F(WindowTest, DefaultCloseDestroysTheWindow) {
    ASSERT_NE(MakeWindow(), nullptr);
    // SendMessageW returns when the handling is done. The whole chain from SC_CLOSE over WM_CLOSE
    // to the destruction has therefore run by the next statement, with no message loop.
    SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window_));
    window_ = nullptr;
    EXPECT_FALSE(Only({WM_CLOSE}).empty());
    EXPECT_FALSE(Only({WM_DESTROY}).empty());
}

TEST_F(WindowTest, SystemMenuItemReachableThroughHook) {
    ASSERT_NE(MakeWindow(), nullptr);
    // FALSE asks for the menu to change it. TRUE would put the standard menu back.
    HMENU menu = GetSystemMenu(window_, FALSE);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1001, u"&About"));
    EXPECT_FALSE(Win32TestChooseSystemMenuItem(window_, 1002));
    EXPECT_FALSE(Win32TestChooseSystemMenuItem(window_, 0)); // the separator is no command
    // Choosing an item posts its command instead of sending it, so the record can still be cleared
    // before the drain delivers it.
    ASSERT_TRUE(Win32TestChooseSystemMenuItem(window_, 1001));
    g_seen.clear();
    DrainAndDispatch();
    auto got = Only({WM_SYSCOMMAND});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 1001u);
}

// Records the message alone. The timer belongs to no window, so its WM_TIMER reaches this routine
// through DispatchMessageW and not the window procedure.
void CALLBACK CountingTimer(HWND, UINT message, UINT_PTR, DWORD) {
    g_seen.push_back(Seen{message, 0, 0});
}

TEST_F(WindowTest, TimerFiresThroughTheQueueOnTheTestClock) {
    Win32TestUseFakeClock(true);
    LARGE_INTEGER f{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    // Without a window the id passed in is ignored and a new one is returned. That is the one
    // KillTimer needs.
    UINT_PTR id = SetTimer(nullptr, 0, 500, CountingTimer);
    ASSERT_NE(id, 0u);
    g_seen.clear();
    // The clock is moved in nanoseconds and the timer counts milliseconds. 499 ms are one short of
    // the period, and the next step of 1 ms reaches exactly 500.
    Win32TestAdvanceClock(499'000'000);
    DrainAndDispatch();
    EXPECT_TRUE(Only({WM_TIMER}).empty());
    Win32TestAdvanceClock(1'000'000);
    DrainAndDispatch();
    EXPECT_EQ(Only({WM_TIMER}).size(), 1u);
    // Late by several periods: still one message, then the next a whole period later.
    Win32TestAdvanceClock(1'700'000'000);
    DrainAndDispatch();
    EXPECT_EQ(Only({WM_TIMER}).size(), 2u);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // The steps add up to 499 + 1 + 1700 = 2200 ms. Multiplying by the frequency before dividing
    // by a billion keeps the fraction that dividing first would lose.
    EXPECT_EQ(b.QuadPart - a.QuadPart, 2'200'000'000 * f.QuadPart / 1'000'000'000);
    ASSERT_TRUE(KillTimer(nullptr, id));
    // Two periods pass after the timer is gone, so one that was still alive would be counted.
    Win32TestAdvanceClock(1'000'000'000);
    DrainAndDispatch();
    EXPECT_EQ(Only({WM_TIMER}).size(), 2u);
    EXPECT_FALSE(KillTimer(nullptr, id));
    // The test clock is switched for the whole process, so the tests after this one need the real
    // one back.
    Win32TestUseFakeClock(false);
}

// Points the lock files at a fresh folder, so that a running instance of the program cannot affect
// the result. TearDown takes the setting back before it deletes the folder.
class MutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qm_mutex_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        Win32TestSetLockFolder(folder_.c_str());
    }
    void TearDown() override {
        Win32TestSetLockFolder(nullptr);
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(MutexTest, SecondHolderSeesAlreadyExistsUntilTheFirstCloses) {
    HANDLE first = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    ASSERT_NE(first, nullptr);
    // Success and "someone has it already" both give a valid handle, and only the last error tells
    // them apart. It must be read before another call can change it.
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    HANDLE second = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Closing the second handle must not release the lock of the first. The child process below
    // still has to find it held.
    EXPECT_TRUE(CloseHandle(second));

    // Another process sees the lock too.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit code, as a failed expectation in it would not reach
        // the parent. _exit skips the exit handlers and stream buffers copied from the parent,
        // which would otherwise run or be written twice.
        HANDLE h = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
        _exit(h != nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(CloseHandle(first));
    // The name is free once both handles are closed, and this call becomes a first holder again.
    HANDLE again = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(MutexTest, NameCannotLeaveTheLockFolderAndAMissingFolderIsMade) {
    HANDLE h = CreateMutexW(nullptr, FALSE, u"../escape/x");
    ASSERT_NE(h, nullptr);
    // Each character that could lead out of the folder becomes "_": the two dots and the "/" of
    // "../" give the three in front, the second "/" the one before "x".
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/___escape_x.lock"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/../escape"));
    CloseHandle(h);

    // A fresh account may have no data folder yet: it is made, private.
    Win32TestSetLockFolder((folder_ + "/missing/deeper").c_str());
    h = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    ASSERT_NE(h, nullptr);
    // owner_all is 0700, and the comparison is exact, so any right for group or others fails it.
    EXPECT_EQ(std::filesystem::status(folder_ + "/missing/deeper").permissions(),
              std::filesystem::perms::owner_all);
    CloseHandle(h);

    // A folder that cannot be made: no mutex.
    std::ofstream(folder_ + "/file") << "x";
    // A regular file stands where the parent folder would have to be, so no folder can be made
    // beneath it.
    Win32TestSetLockFolder((folder_ + "/file/sub").c_str());
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"QuillmarshMutex"), nullptr);
}

// A lock that cannot be made is no second instance: the handle is null and the error says why.
TEST_F(MutexTest, ALockThatCannotBeMadeSaysWhy) {
    std::ofstream(folder_ + "/file") << "x";
    std::ofstream(folder_ + "/target") << "keep";
    std::filesystem::create_directories(folder_ + "/linked");
    // The lock's own name is taken in advance, here by a link to a file with content and in
    // "folder" by a directory. An open that followed the link could damage "target", which is read
    // back at the end.
    symlink((folder_ + "/target").c_str(), (folder_ + "/linked/QuillmarshMutex.lock").c_str());
    std::filesystem::create_directories(folder_ + "/folder/QuillmarshMutex.lock");
    // Each row blocks the lock in another way and expects its own code. The last one uses a name
    // of 300 characters, above the usual limit of 255 for a single name.
    struct Row {
        std::string folder;
        DWORD error;
    } rows[] = {
        {folder_ + "/file/sub", ERROR_PATH_NOT_FOUND},
        {folder_ + "/linked", ERROR_STOPPED_ON_SYMLINK},
        {folder_ + "/folder", ERROR_ACCESS_DENIED},
        {folder_ + "/" + std::string(300, 'n'), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Row& row : rows) {
        Win32TestSetLockFolder(row.folder.c_str());
        // Cleared for each row so that a code left by the row before cannot pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"QuillmarshMutex"), nullptr) << row.folder;
        EXPECT_EQ(GetLastError(), row.error) << row.folder;
    }
    std::ifstream in(folder_ + "/target");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");

    // Only a user without rights meets a folder it may not write; root writes anywhere.
    if (geteuid() != 0) {
        std::filesystem::create_directories(folder_ + "/closed");
        chmod((folder_ + "/closed").c_str(), 0500);
        Win32TestSetLockFolder((folder_ + "/closed").c_str());
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"QuillmarshMutex"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        chmod((folder_ + "/closed").c_str(), 0700);
    }
}

// Without the test folder the lock is in the data folder, so that two starts on the same data
// meet whatever their runtime folders, and starts on different data do not.
TEST_F(MutexTest, TheLockLivesBesideTheData) {
    // Takes back the folder that SetUp chose, so that the place is worked out from the
    // environment.
    Win32TestSetLockFolder(nullptr);
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldRun = std::getenv("XDG_RUNTIME_DIR");
    // The texts are copied because setenv may invalidate the pointers. Afterwards the pointers are
    // only compared with null, to tell a variable that was unset from an empty one.
    const std::string savedData = oldData ? oldData : "", savedRun = oldRun ? oldRun : "";
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ + "/run1").c_str(), 1);
    HANDLE first = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/data/QuillmarshMutex.lock"));
    // The folder named by XDG_RUNTIME_DIR is not even created, which shows that the lock does not
    // use it.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/run1"));

    // Same data with another runtime folder, or with none, meets the lock. Other data with the
    // same runtime folder does not. A null run unsets the variable.
    struct Row {
        const char* data;
        const char* run;
        bool running;
    } rows[] = {{"/data", "/run2", true}, {"/data", nullptr, true}, {"/other", "/run1", false}};
    for (const Row& row : rows) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set in the child after the fork, so the parent's environment stays as it is for the
            // next row.
            setenv("XDG_DATA_HOME", (folder_ + row.data).c_str(), 1);
            row.run ? setenv("XDG_RUNTIME_DIR", (folder_ + row.run).c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
            HANDLE h = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
            // A null handle gets a code of its own. Folded into 0, a lock that could not be made
            // would look like a free one in the last row.
            _exit(h == nullptr ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.running ? 1 : 0) << row.data << " " << (row.run ? row.run : "-");
    }
    CloseHandle(first);

    // No usable data folder: no lock, rather than one somewhere else.
    setenv("XDG_DATA_HOME", "relative", 1);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // With a relative data folder and a home too long for the Windows form, neither source gives a
    // usable place.
    setenv("HOME", ("/" + std::string(300, 'h')).c_str(), 1);
    // Captured and thrown away, because a complaint about the unusable folders is expected here
    // and would clutter the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"QuillmarshMutex"), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
    oldData ? setenv("XDG_DATA_HOME", savedData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldRun ? setenv("XDG_RUNTIME_DIR", savedRun.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

std::vector<DWORD> g_ctrlEvents;
// TRUE says that the event is handled, which keeps the process alive.
BOOL WINAPI RecordCtrl(DWORD type) {
    g_ctrlEvents.push_back(type); // the tests raise the signals on this thread, between pushes
    return TRUE;
}
// FALSE passes the event on. With no other routine to take it, the default applies and the process
// ends.
BOOL WINAPI DeclineCtrl(DWORD) {
    return FALSE;
}

// The termination signals arrive as console control events; handled, they end the session as
// soon as there is a window to tell, and the process goes on until the window procedure acts.
TEST_F(WindowTest, EndingSignalsBecomeConsoleEventsAndEndTheSession) {
    g_ctrlEvents.clear();
    ASSERT_TRUE(SetConsoleCtrlHandler(RecordCtrl, TRUE));
    // raise returns after the signal handler has run on this thread, so the list is complete
    // without waiting.
    raise(SIGINT);
    raise(SIGHUP);
    raise(SIGTERM);
    EXPECT_EQ(g_ctrlEvents, (std::vector<DWORD>{CTRL_C_EVENT, CTRL_CLOSE_EVENT, CTRL_SHUTDOWN_EVENT}));
    // No window yet: the end of the session waits for one.
    DrainAndDispatch();
    ASSERT_NE(MakeWindow(), nullptr);
    DrainAndDispatch();
    // The second drain would show an end of session that is sent again. Three signals lead to a
    // single pair of messages.
    DrainAndDispatch();
    auto got = Only({WM_QUERYENDSESSION, WM_ENDSESSION});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_QUERYENDSESSION));
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_ENDSESSION));
    // The routine is registered for the whole process, so it has to be removed. Removing it a
    // second time fails because it is no longer in the list.
    EXPECT_TRUE(SetConsoleCtrlHandler(RecordCtrl, FALSE));
    EXPECT_FALSE(SetConsoleCtrlHandler(RecordCtrl, FALSE));
    EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
}

// A wait for messages cannot sleep through a signal.
TEST_F(WindowTest, WaitingForMessagesWakesForASignal) {
    ASSERT_TRUE(SetConsoleCtrlHandler(RecordCtrl, TRUE));
    ASSERT_NE(MakeWindow(), nullptr);
    // Uses up what creating the window queued, so that the first wait has nothing old to return
    // for.
    DrainAndDispatch();
    g_seen.clear();
    const pid_t self = getpid();
    std::thread sender([self] {
        // The delay makes it likely that the main thread is already inside WaitMessage when the
        // signal comes, which is the case to be tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(self, SIGTERM);
    });
    // Nothing else comes: a wait that slept through the signal would never end.
    while (Only({WM_ENDSESSION}).empty()) {
        WaitMessage();
        DrainAndDispatch();
    }
    // A std::thread that is destroyed without being joined ends the program.
    sender.join();
    EXPECT_EQ(Only({WM_ENDSESSION}).size(), 1u);
    EXPECT_TRUE(SetConsoleCtrlHandler(RecordCtrl, FALSE));
}

// Unhandled, or with no routine left, a signal ends the process as it would by default.
TEST(ConsoleCtrl, AnUnhandledSignalEndsTheProcess) {
    // Pass 0 has a routine that declines. Pass 1 adds one that would accept and removes it again,
    // so no routine is left.
    for (int removeFirst = 0; removeFirst < 2; ++removeFirst) {
        // The signal is meant to kill, so it is raised in a child that can be lost.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (removeFirst) {
                SetConsoleCtrlHandler(RecordCtrl, TRUE);
                SetConsoleCtrlHandler(RecordCtrl, FALSE);
            } else {
                SetConsoleCtrlHandler(DeclineCtrl, TRUE);
            }
            raise(SIGTERM);
            // Reached only if the signal did not end the child. The parent then sees a normal exit
            // and the check fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die of SIGTERM itself. An exit with some code would not count, since a
        // parent process can tell the two apart.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << removeFirst;
    }
}

TEST(WindowLocale, LanguageFromEnvironment) {
    // LC_ALL wins over LANG, so "pt_BR.UTF-8" beats "de_DE", but an empty LC_ALL is passed over.
    // The language is the part before "_" or ".", in lower case: "EN_us" gives "en" and "fil_PH"
    // gives "fil". "C" and "POSIX" name no language.
    struct Row {
        const char* lcAll;
        const char* lang;
        const char16_t* want; // null: no language
    } rows[] = {
        {nullptr, "de_DE.UTF-8", u"de"}, {nullptr, "fr", u"fr"},
        {"pt_BR.UTF-8", "de_DE", u"pt"}, {"", "EN_us", u"en"},
        {nullptr, "C", nullptr},         {nullptr, "POSIX", nullptr},
        {nullptr, "C.UTF-8", nullptr},   {nullptr, "fil_PH", u"fil"},
        {nullptr, nullptr, nullptr},
    };
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedMsg = std::getenv("LC_MESSAGES");
    const char* savedLang = std::getenv("LANG");
    std::string all = savedAll ? savedAll : "", msg = savedMsg ? savedMsg : "",
                lang = savedLang ? savedLang : "";
    // LC_MESSAGES ranks between LC_ALL and LANG. A value from the user's own environment would
    // hide the LANG of the rows that leave LC_ALL unset.
    unsetenv("LC_MESSAGES");
    for (const Row& row : rows) {
        row.lcAll ? setenv("LC_ALL", row.lcAll, 1) : unsetenv("LC_ALL");
        row.lang ? setenv("LANG", row.lang, 1) : unsetenv("LANG");
        char16_t buf[85] = {};
        int n = GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SISO639LANGNAME, buf, 85);
        if (row.want == nullptr) {
            EXPECT_EQ(n, 0) << (row.lang ? row.lang : "(unset)");
        } else {
            EXPECT_EQ(std::u16string(buf), std::u16string(row.want)) << row.lang;
            // The result counts the terminator, so "de" gives 3.
            EXPECT_EQ(n, static_cast<int>(std::u16string(row.want).size()) + 1);
        }
    }
    setenv("LANG", "de_DE", 1);
    unsetenv("LC_ALL");
    char16_t small[2] = {};
    // A size of 0 asks how much room is needed and writes nothing, so the null buffer is allowed.
    // The two units offered next are one too few for "de" and its terminator.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, nullptr, 0), 3);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The early pointers serve as flags only, and the text comes from the copies. A variable that
    // was unset is unset again and not left empty.
    savedAll ? setenv("LC_ALL", all.c_str(), 1) : unsetenv("LC_ALL");
    savedMsg ? setenv("LC_MESSAGES", msg.c_str(), 1) : unsetenv("LC_MESSAGES");
    savedLang ? setenv("LANG", lang.c_str(), 1) : unsetenv("LANG");
}

TEST(WindowFrame, AdjustAddsThePretendedFrameAndPopupAddsNothing) {
    RECT r{0, 0, 1024, 768};
    // Turns a client area into the window around it. The frame is added on all four sides and the
    // caption at the top only, so the height becomes 768 + 2 * frame + caption.
    ASSERT_TRUE(AdjustWindowRectEx(&r, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0));
    int frame = GetSystemMetrics(SM_CYDLGFRAME);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(r.left, -frame);
    EXPECT_EQ(r.right, 1024 + frame);
    EXPECT_EQ(r.top, -frame - caption);
    EXPECT_EQ(r.bottom, 768 + frame);
    RECT p{0, 0, 800, 600};
    // A popup has no frame or caption, and WS_EX_TOPMOST changes the stacking and not the size, so
    // client and window are equal.
    ASSERT_TRUE(AdjustWindowRectEx(&p, WS_POPUP, FALSE, WS_EX_TOPMOST));
    EXPECT_EQ(p.right - p.left, 800);
    EXPECT_EQ(p.bottom - p.top, 600);
}

} // namespace
