#pragma once
// cMiddle: the middle layer between the engine and the game. Abstract: the program makes one
// object of the game's subclass (cGarden) and reaches it through cMiddle::Get() (and the game's
// own pointer). It owns
//  - the start-up stages InitApplication (before the splash), OnEndSplash (start loading) and
//    OnEndLoading (load the profiles), which follow each other across the run;
//  - the player profiles (known only as cPlayerBase), the current player and the profile
//    counter, with "{AppPath}/profile/counter.dat" remembering the counter and the current
//    player's name between runs (written at destruction);
//  - windows built from Lua scripts (LoadWindow) and the rules by which showing one closes
//    others;
//  - the game's random seed and the clear colour of the splash and loading scenes.
// From the end of loading the current player always exists. Main thread only.

#include "engine/base/String.h"
#include "engine/platform/ShellClient.h"

#include <cstdint>
#include <memory>
#include <vector>

class cMessageBoxLink;
class cPlayerBase;

namespace oxa {
class cWidget;
class cWindow;
class cWindowFunction;
} // namespace oxa

class cBitStream;

// How a window was shown (cMiddle::ShowWindow), which the options and language windows read back
// to return where they were opened from: from the menus, or over what is shown (the running
// level's windows, the main menu over the garden, the comics). 0 before any window was shown.
enum class eWindowMode : int32_t { None = 0, Menu = 1, Over = 2 };

class cMiddle : public cShellClient {
public:
    // Makes a stage's scene (registered with the application core by its constructor) for its
    // owner. The loading and splash scenes plug themselves in through SetLoadingSceneMaker and
    // SetSplashSceneMaker; a stage whose scene is not there passes straight on to the next.
    using SceneMaker = oxa::cWidget* (*)(cMiddle& owner);
    static void SetLoadingSceneMaker(SceneMaker maker);
    static void SetSplashSceneMaker(SceneMaker maker);
    static SceneMaker GetSplashSceneMaker();

    cMiddle();
    // SaveProfilesAtExit when nobody did, deletes the profiles and empties the sprite-atlas
    // registries.
    ~cMiddle() override;
    cMiddle(const cMiddle&) = delete;
    cMiddle& operator=(const cMiddle&) = delete;

    static cMiddle* Get();

    // Seeds the generator from the time of day and creates "{AppPath}/conf/" and
    // "{AppPath}/profile/". Answers 0.
    int InitApplication() override;
    // The splash is done: create and focus the loading scene.
    virtual void OnEndSplash();
    // Loading is done: read "counter.dat", load every profile folder, choose the current player
    // (a first start creates "plr000"). Only folders named "plr%03i" are profiles; each is closed
    // to other users (0700). A counter file that is damaged is moved aside (counter.dat.damaged)
    // and the run goes on as without it.
    virtual void OnEndLoading();
    // "counter.dat", the current player's progress files and every profile's file, as one set:
    // each is written and flushed first, then all are renamed over the old files in one run, so
    // a kill at exit leaves them all old or all new unless it falls inside those renames. A file
    // that cannot be written keeps its old content; the others are still replaced. Once: later
    // calls do nothing. The game object calls it while its scenes still exist.
    void SaveProfilesAtExit();

    // The current player's set, its profile file ("player.dat") with its progress files
    // ("map.dat", "achieve.dat"), saved as one: every file written and flushed first, then all
    // renamed over the old ones in one run, so a kill leaves the old set or the new one. A file
    // that cannot be written keeps the whole set old (logged). Called where the bank and the
    // progress change together: a level booked, a garden item bought, a change of player. False
    // when nothing was written (no current player, the exit save done, a failed write).
    bool SaveCurrentProfile();

    // A new profile object for that folder name (empty: the next free "plr%03i").
    virtual cPlayerBase* CreatePlayer(const cString& folder) = 0;
    // Makes the profile of that display name current (the old one saves its set,
    // SaveCurrentProfile; the new one loads its progress). Unknown name: a warning, nothing
    // changes. Answers 0.
    virtual int ChangePlayer(const cString& name);
    // Removes the profile of that name with its folder; the current player cannot be deleted.
    virtual int DeletePlayer(const cString& name);
    // Appends the profile, which the list then owns; isNew raises the profile counter.
    virtual int AddPlayer(cPlayerBase* player, bool isNew);
    // Case-insensitive; the first in list order; null when none.
    virtual cPlayerBase* FindPlayer(const cString& name) const;
    virtual cPlayerBase* FirstPlayer();
    virtual cPlayerBase* NextPlayer();
    virtual uint32_t PlayerCount() const;
    virtual cPlayerBase* PlayerAt(uint32_t index) const;
    // The current player's display name (the current player must exist).
    virtual const cString& GetCurrentPlayerName() const;
    virtual int32_t GetWindowMode() const;
    // Closes windows by rule, stores the mode, shows the window; answers 1.
    virtual int ShowWindow(const cString& name, int32_t mode);
    int ShowWindow(const cString& name, eWindowMode mode) {
        return ShowWindow(name, static_cast<int32_t>(mode));
    }
    // Reaction to the message box closing ("delete=N" asks "profile_select" to delete N).
    virtual void OnWindowClosed(const cString& name);
    // Close request to every shown window but "dump" (windows fade out, so not at once).
    virtual void CloseAllWindows();
    virtual void SetCursor(const cString& name);
    // Registers the window (a null function gives the toolkit's default), runs its script and
    // "FillWindow", then sends 20 and 12 to its function. A script that fails leaves the window.
    virtual oxa::cWindow* LoadWindow(const cString& name, const cString& script,
                                     std::unique_ptr<oxa::cWindowFunction> function);

    cPlayerBase* GetCurrentPlayerBase() const { return m_current; }
    int32_t GetCounter() const { return m_profileCounter; }
    // The folder of the profiles, "{AppPath}\profile\" expanded.
    static cString ProfileFolder();
    // "plr%03i" with the profile counter, moved on past every name that a folder or a listed
    // profile already has; the counter is left at the name's number (AddPlayer with isNew
    // then moves it past).
    cString TakeFreeProfileName();

    // A volume that "settings.lua" set as the Lua global of that name: 0.5 when it is not a
    // number; a number outside 0 to 1 (or not a number at all, NaN) is refused with a warning
    // that names the file, and 0.5 is used.
    static float SettingsVolume(const char* global);

    // Whether the folder name is one a profile has: "plr%03i" of a counter 0 or above.
    static bool IsProfileFolderName(const cString& name);
    // counter.dat: the profile counter, then the current player's name. Reading a short stream
    // gives zeros and an empty name; a counter below 0 reads as 0 and a name longer than
    // cPlayerBase::kMaxNameLength is cut to it. The answer says whether the stream held exactly
    // one sound record; fault (may be null) says why not.
    static bool ReadCounter(cBitStream& stream, int32_t& counter, cString& name, cString* fault = nullptr);
    static void WriteCounter(cBitStream& stream, int32_t counter, const cString& name);

    // Clear colour of the splash and loading scenes (r, g, b, a), 0 at construction.
    float backColor[4] = {0, 0, 0, 0};
    // The window function of "messagebox"; set by the game object when it builds the windows.
    cMessageBoxLink* messageBox = nullptr;
    // The game's generator state (RandomInt, RandomFloat).
    uint32_t randomSeed = 0;

protected:
    cPlayerBase* m_current = nullptr;
    std::vector<std::unique_ptr<cPlayerBase>> m_players;
    size_t m_iteration = 0; // position of FirstPlayer / NextPlayer; the end at construction
    int32_t m_profileCounter = 0;
    int32_t m_windowMode = 0;
    bool m_savedAtExit = false;
};
