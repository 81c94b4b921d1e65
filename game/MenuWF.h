#pragma once
// The game's menu window functions: the main menu, the pause window and the options in their
// game variants (each handles its own controls first, then hands the event to the middle
// layer's class), the language choice, the two profile windows and the profile list.
// Main thread only.

#include "app/BaseWF.h"

class cMainGDWF : public cMainWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

class cEscapeGDWF : public cEscapeWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

class cOptionsGDWF : public cOptionsWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// "locale": every button but "btBack" is named by the locale code it switches to.
class cLocaleWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// "profile_add" (has "cancel": adds a profile) and "profile_new" (no "cancel": names the
// current one). Names are trimmed; a name another profile has, in any letter case, is refused.
class cProfileAddWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// "profile_select": the profile list with its slider; add, delete (after a question) and pick.
class cProfileSelectWF : public cBaseWF {
public:
    // Sent by the middle layer when the delete question was answered Yes; wparam the row.
    static constexpr int32_t kDeleteProfile = 0x9001;
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// Registers the window functions above (and the message box's) with the game object.
void InstallMenuWindowFunctions();
