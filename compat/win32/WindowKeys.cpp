// Keyboard: SDL keycodes to virtual-key codes, the held-key state behind GetAsyncKeyState, and
// the user's language for GetLocaleInfoW.

#include "compat/win32/Window_local.h"

#include <SDL.h>

#include <array>
#include <cstdlib>

namespace win32compat {
namespace {

// Turns SDL keycodes into Windows virtual-key codes and remembers which are held, and separately
// reads a language code from the environment. NoteKey translates a key with VirtualKeyForSdl and
// records it in g_held, which GetAsyncKeyState reads and ClearKeys empties. The table is consulted
// after the letter, digit and function-key ranges, which are computed. Key state is as fresh as
// the last NoteKey call: GetAsyncKeyState does not ask SDL itself.
struct KeyRow {
    SDL_Keycode sdl;
    UINT vk;
};

// Keys whose SDL code is not a character we can map by rule.
constexpr KeyRow kKeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// Held keys by virtual-key code.
std::array<bool, 256> g_held{};

} // namespace

UINT VirtualKeyForSdl(int32_t sdlKeycode) {
    // SDL names letters by their lower-case character and Windows by the upper-case one, so 'c'
    // gives 'A' + 2, which is 'C'.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
        return static_cast<UINT>('A' + (sdlKeycode - SDLK_a));
    }
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
        return static_cast<UINT>(sdlKeycode);
    }
    // Both sets of function-key codes are consecutive, so the offset carries over: F5 gives VK_F1
    // + 4.
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) {
        return static_cast<UINT>(VK_F1 + (sdlKeycode - SDLK_F1));
    }
    for (const KeyRow& row : kKeyTable) {
        if (row.sdl == sdlKeycode) {
            return row.vk;
        }
    }
    // 0 is no virtual key; callers take it as "not mapped" and drop the key.
    return 0;
}

void NoteKey(int32_t sdlKeycode, bool down) {
    UINT vk = VirtualKeyForSdl(sdlKeycode);
    // The upper bound guards the index into the 256 entries of g_held.
    if (vk == 0 || vk > 255) {
        return;
    }
    g_held[vk] = down;
    UINT side = 0;
    switch (sdlKeycode) {
        case SDLK_LSHIFT:
            side = VK_LSHIFT;
            break;
        case SDLK_RSHIFT:
            side = VK_RSHIFT;
            break;
        case SDLK_LCTRL:
            side = VK_LCONTROL;
            break;
        case SDLK_RCTRL:
            side = VK_RCONTROL;
            break;
        case SDLK_LALT:
            side = VK_LMENU;
            break;
        case SDLK_RALT:
            side = VK_RMENU;
            break;
        default:
            break;
    }
    if (side != 0) {
        g_held[side] = down;
        // The generic code stays held while the other side is.
        UINT left = side & ~1u;
        // Each left code is even and its right partner is one higher, so clearing bit 0 finds the
        // pair: VK_RSHIFT 0xA1 gives 0xA0. If both Shifts are down and the right one is released,
        // 0xA1 clears but VK_SHIFT stays held through 0xA0.
        g_held[vk] = g_held[left] || g_held[left + 1];
    }
}

void ClearKeys() {
    g_held.fill(false);
}

} // namespace win32compat

// Reports just the "down now" bit. The low bit, which on Windows tells of a press since the last
// call, stays 0.
SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    return win32compat::g_held[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

LCID GetUserDefaultLCID() {
    return LOCALE_USER_DEFAULT;
}

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size) {
    if (type != LOCALE_SISO639LANGNAME || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first variable that is not empty decides, even if it names no language: with
        // LC_ALL=C, LANG is not consulted.
        if (v != nullptr && v[0] != '\0') {
            value = v;
            break;
        }
    }
    // "ll[_CC][.charset][@modifier]": the language is 2 or 3 letters.
    char16_t lang[4] = {};
    int count = 0;
    if (value != nullptr) {
        for (const char* p = value; *p != '\0' && *p != '_' && *p != '.' && *p != '@' && *p != '-'; ++p) {
            char c = *p;
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // A fourth letter or a non-letter voids the whole name. "POSIX" fails at its 'I',
            // while "de_DE.UTF-8" stops at '_' with a count of 2.
            if (!letter || count == 3) {
                count = 0;
                break;
            }
            // Setting bit 5 lowers an ASCII letter; the test above has let nothing else through.
            lang[count++] = static_cast<char16_t>(c | 0x20);
        }
    }
    // "C" and "POSIX" name no language.
    if (count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The size includes the terminating null, so "de" needs 3. A size of 0 asks for this number
    // and writes nothing.
    int needed = count + 1;
    if (size == 0) {
        return needed;
    }
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        data[i] = lang[i];
    }
    data[count] = 0;
    return needed;
}
