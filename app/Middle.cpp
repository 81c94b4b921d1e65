/*
 * Carries a run from start-up to exit: folders and random seed first, then the loading scene, then
 * the profiles and the choice of the current one. The list owns the player objects and m_current
 * is a bare pointer to one of them, so it must be moved or cleared before its object is freed.
 * Saves are staged into a cFileReplacement and renamed together; the exit save runs once and turns
 * later saves of the current profile off. Windows are reached by name through the GUI, and without
 * a GUI those calls do nothing.
 */
#include "app/Middle.h"

#include "app/MessageBoxLink.h"
#include "app/PlayerBase.h"
#include "app/TextureInfo.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/io/FileReplace.h"
#include "engine/io/FileSystem.h"
#include "engine/io/LoadResult.h"
#include "engine/script/Script.h"

#include <ctime>
#include <limits>

namespace {

cMiddle* g_middle = nullptr;
cMiddle::SceneMaker g_loadingMaker = nullptr;
cMiddle::SceneMaker g_splashMaker = nullptr;

// No list index can have this value, so it marks a walk that has not begun or has run out.
constexpr size_t kIterationEnd = std::numeric_limits<size_t>::max();
// The event that asks the profile window to delete the profile with the list index in wparam.
constexpr int32_t kDeleteProfileEvent = 0x9001;

void Info(const char16_t* text, const FormatArg& a1 = FormatArg::Empty(),
          const FormatArg& a2 = FormatArg::Empty()) {
    Log(eLogColor::Info, u"cMiddle", text, a1, a2);
}

void Warn(const char16_t* text, const FormatArg& a1 = FormatArg::Empty()) {
    Log(eLogColor::Warning, u"cMiddle", text, a1);
}

// Null before the game object exists and while it has no GUI, so callers test the answer each
// time.
cGUI* Gui() {
    cGame* game = cGame::Get();
    return game ? game->gui.get() : nullptr;
}

// The last piece of a full path (a folder entry's own name).
cString LastPiece(const cString& full) {
    const std::u16string& text = full.Text();
    // "C:\game\profile\plr003" gives "plr003"; a text without a backslash is returned whole.
    const size_t slash = text.find_last_of(u'\\');
    return slash == std::u16string::npos ? full : cString(text.substr(slash + 1));
}

cPath CounterPath() {
    return cPath(cMiddle::ProfileFolder() + u"counter.dat");
}

} // namespace

void cMiddle::SetLoadingSceneMaker(SceneMaker maker) {
    g_loadingMaker = maker;
}
void cMiddle::SetSplashSceneMaker(SceneMaker maker) {
    g_splashMaker = maker;
}
cMiddle::SceneMaker cMiddle::GetSplashSceneMaker() {
    return g_splashMaker;
}

cMiddle::cMiddle() : m_iteration(kIterationEnd) {
    g_middle = this;
}

// The save comes first because it needs both m_current and the list. m_current is cleared before
// the list frees the profile it points to.
cMiddle::~cMiddle() {
    SaveProfilesAtExit();
    m_current = nullptr;
    m_players.clear();
    GetTextureInfoRegistry().clear();
    GetTextureInfoExRegistry().clear();
    // Another object may have registered itself since; its pointer is then left alone.
    if (g_middle == this) {
        g_middle = nullptr;
    }
}

cMiddle* cMiddle::Get() {
    return g_middle;
}

cString cMiddle::ProfileFolder() {
    return cPath::ResolveMacros(cString(u"{AppPath}\\profile\\"));
}

cString cMiddle::TakeFreeProfileName() {
    // The counter alone can name a folder that exists (counter.dat lost, or written by an older
    // run): skip every name that is on disk or in the list, so two profiles never share a folder.
    // A counter at the end of its range (a counter file can say so) starts again from 0.
    cFileSystem fs;
    for (;; m_profileCounter =
                m_profileCounter == std::numeric_limits<int32_t>::max() ? 0 : m_profileCounter + 1) {
        // Three digits are a minimum, not a limit: 7 gives "plr007" and 1000 gives "plr1000".
        const cString name = FormatString(u"plr%03i", m_profileCounter);
        if (fs.Exists(cPath(ProfileFolder() + name))) {
            continue;
        }
        bool listed = false;
        for (const std::unique_ptr<cPlayerBase>& player : m_players) {
            listed = listed || player->GetFolderName() == name;
        }
        if (!listed) {
            return name;
        }
    }
}

void cMiddle::SaveProfilesAtExit() {
    if (m_savedAtExit) {
        return;
    }
    // Set before the work, so a save that fails is not tried again by the destructor, and
    // SaveCurrentProfile refuses from here on.
    m_savedAtExit = true;
    // The current profile's files first and side by side, so their renames follow each other
    // at once; every other profile has one file; the counter, which only names the current
    // player, last.
    cFileReplacement set;
    if (m_current != nullptr) {
        m_current->StageProgressFiles(set);
        m_current->StageProfile(set);
    }
    for (const std::unique_ptr<cPlayerBase>& player : m_players) {
        if (player.get() != m_current) {
            player->StageProfile(set);
        }
    }
    // Without a current player there is no name to remember, so counter.dat is not staged and
    // keeps its content.
    if (m_current != nullptr) {
        cBitStream stream;
        WriteCounter(stream, m_profileCounter, m_current->GetDisplayName());
        // Stage answers 0 for success, unlike the profiles' own Stage functions, which answer
        // true.
        if (set.Stage(CounterPath(), stream.Data(), stream.SizeBytes()) != 0) {
            Warn(u"%s not written", CounterPath().GetFull());
        }
    }
    // GoOn fits the exit: there is no later chance to save, so one file that fails must not hold
    // back the others.
    set.Commit(cFileReplacement::eAfterFailure::GoOn);
}

bool cMiddle::SaveCurrentProfile() {
    if (m_current == nullptr || m_savedAtExit) {
        return false;
    }
    cFileReplacement set;
    // Either part failing, or having nothing to stage, drops the whole set, so a new bank never
    // lands on disk beside old progress.
    if (!m_current->StageProgressFiles(set) || !m_current->StageProfile(set)) {
        set.Abandon();
        Warn(u"Profile %s not saved; its files stay as they were", m_current->GetFolderName());
        return false;
    }
    return set.Commit();
}

float cMiddle::SettingsVolume(const char* global) {
    constexpr float kDefault = 0.5f;
    const float volume = GetGlobalNumber(global, 0.0f);
    // Two defaults that differ tell a global that is not a number from one that is.
    if (volume == 0.0f && GetGlobalNumber(global, 1.0f) == 1.0f) {
        // A missing global answers 0 and then 1 and ends here; a global set to 0 answers 0 both
        // times and stays a real, silent volume.
        return kDefault;
    }
    // Written as a negated range because every comparison with NaN is false; testing for below 0
    // or above 1 would let NaN through.
    if (!(volume >= 0.0f && volume <= 1.0f)) {
        Warn(u"%s", FormatString(u"settings.lua: %s %f is not a volume from 0 to 1; 0.5 is used",
                                 cString::FromUtf8(global), static_cast<double>(volume)));
        return kDefault;
    }
    return volume;
}

bool cMiddle::IsProfileFolderName(const cString& name) {
    const std::u16string& text = name.Text();
    // "plr" with three digits makes 6 characters, and with the ten digits of 2147483647 it makes
    // 13. The upper limit also keeps the sum below well inside 64 bits.
    if (text.size() < 6 || text.size() > 13 || text.compare(0, 3, u"plr") != 0) {
        return false;
    }
    // "plr0007" passes the digit test and gives 7, but 7 is spelled "plr007", so the name is
    // refused. The range is tested before the cast to 32 bits.
    int64_t number = 0;
    for (size_t i = 3; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
        number = number * 10 + (text[i] - u'0');
    }
    // The one spelling "plr%03i" gives: no sign, no leading zeros past the three digits.
    return number <= std::numeric_limits<int32_t>::max() &&
           FormatString(u"plr%03i", static_cast<int32_t>(number)) == name;
}

// Reads first and judges afterwards: counter and name are usable whatever the answer. Only the
// first fault found is reported, but both repairs below are made independently of it.
bool cMiddle::ReadCounter(cBitStream& stream, int32_t& counter, cString& name, cString* fault) {
    counter = stream.ReadInt();
    name = stream.ReadString();
    // Taken from the name's length as stored, so it must come before the name is cut. A name of 5
    // characters needs exactly 16 bytes; a truncated file or trailing bytes miss the mark.
    const size_t expected = 6 + 2 * static_cast<size_t>(name.Length());
    cString why;
    if (stream.SizeBytes() != expected) {
        why = FormatString(u"%i bytes, where a counter with that name has %i",
                           static_cast<int32_t>(stream.SizeBytes()), static_cast<int32_t>(expected));
    } else if (counter < 0) {
        why = FormatString(u"a profile counter of %i", counter);
    } else if (name.Length() > cPlayerBase::kMaxNameLength) {
        why = FormatString(u"a name of %i characters, more than %i", static_cast<int32_t>(name.Length()),
                           cPlayerBase::kMaxNameLength);
    }
    // A counter below 0 would name folders no later start takes for profiles.
    if (counter < 0) {
        counter = 0;
    }
    if (name.Length() > cPlayerBase::kMaxNameLength) {
        name = cString(name.Text().substr(0, cPlayerBase::kMaxNameLength));
    }
    // On success the caller's text is overwritten with an empty one.
    if (fault != nullptr) {
        *fault = why;
    }
    return why.IsEmpty();
}

void cMiddle::WriteCounter(cBitStream& stream, int32_t counter, const cString& name) {
    stream.Clear();
    stream.WriteInt(counter);
    stream.WriteString(name);
}

int cMiddle::InitApplication() {
    Info(u"Start game initialization...");
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local != nullptr) {
        // Seconds since local midnight, then milliseconds: 01:02:03 gives 3723 and a seed of
        // 3723000. The largest value, about 86 million, fits the 32 bits. Without a local time the
        // seed keeps its value.
        const float seconds =
            static_cast<float>(local->tm_min * 60.0 + local->tm_sec + local->tm_hour * 3600.0);
        randomSeed = static_cast<uint32_t>(static_cast<double>(seconds) * 1000.0);
    }
    cFileSystem fs;
    for (const char16_t* folder : {u"{AppPath}\\conf\\", u"{AppPath}\\profile\\"}) {
        const cPath path{cString(folder)};
        if (!fs.Exists(path)) {
            fs.CreateFolder(path.GetFull());
        }
    }
    return 0;
}

void cMiddle::OnEndSplash() {
    Info(u"End splash screen");
    if (g_loadingMaker == nullptr) {
        // Nothing to load without the loading scene: the stage passes on at once.
        Warn(u"No loading scene, loading skipped");
        OnEndLoading();
        return;
    }
    // The maker's scene registers itself in its constructor, which is why it can be focused by
    // name here. Its queue running dry later leads to OnEndLoading.
    oxa::cWidget* scene = g_loadingMaker(*this);
    if (cGame* game = cGame::Get(); game != nullptr && scene != nullptr) {
        game->SetFocus(scene->GetName());
    }
    Info(u"Start loading...");
}

// The order matters: the counter file supplies the remembered name and the counter, the folder
// scan fills the list, and only then can a current player be found or a first one made.
void cMiddle::OnEndLoading() {
    Info(u"Loading complete. Finish game initialization...");
    cString remembered;
    {
        cBitStream stream;
        cString problem;
        // A result that is neither 0 nor LOAD_BAD_DATA leaves the counter as it was and the name
        // empty, and nothing is set aside.
        const int read = cDataManager::ReadUserBinaryFile(CounterPath(), &stream, problem);
        // What could be read of a damaged file stays in use; the file is kept aside.
        if (read == LOAD_BAD_DATA ||
            (read == 0 && !ReadCounter(stream, m_profileCounter, remembered, &problem))) {
            SetAsideDamaged(u"cMiddle", CounterPath(), problem);
        }
    }
    cFileSystem fs;
    for (cPath entry = fs.FindFirst(cPath(ProfileFolder())); !entry.GetFull().IsEmpty();
         entry = fs.FindNext()) {
        const cString name = LastPiece(entry.GetFull());
        if (!fs.FoundIsFolder() || !IsProfileFolderName(name)) {
            continue;
        }
        if (fs.FoundIsLink()) {
            Warn(u"%s not read: it is a symbolic link, which is not followed", entry.GetFull());
            continue;
        }
        cString problem;
        // fs holds the running folder search, so the permission change goes through an object of
        // its own. A failure is only logged and the profile is still loaded.
        if (!cFileSystem().MakeFolderPrivate(entry, problem)) {
            Warn(u"%s", FormatString(u"Profile folder %s: %s", entry.GetFull(), problem));
        }
        cPlayerBase* player = CreatePlayer(name);
        if (player == nullptr) {
            continue;
        }
        // The answer is not needed: a profile whose file cannot be read keeps its defaults and is
        // listed all the same.
        player->LoadProfile();
        // Not new, so the counter stays as read; TakeFreeProfileName steps over the folders that
        // exist.
        AddPlayer(player, false);
    }
    Info(u"Found %i Player profiles", static_cast<int32_t>(m_players.size()));
    if (!m_players.empty()) {
        // An unknown remembered name falls back to the first profile found. Progress is loaded for
        // the chosen player alone.
        m_current = FindPlayer(remembered);
        if (m_current == nullptr) {
            m_current = m_players.front().get();
        }
        m_current->LoadProgressFiles();
        return;
    }
    // The empty name asks for the next free folder, and AddPlayer with true then moves the counter
    // past it.
    cPlayerBase* first = CreatePlayer(cString());
    if (first != nullptr) {
        m_current = first;
        AddPlayer(first, true);
    }
}

int cMiddle::ChangePlayer(const cString& name) {
    if (m_current != nullptr && name == m_current->GetDisplayName()) {
        return 0;
    }
    Info(u"Change player '%s' to '%s'", m_current ? m_current->GetDisplayName() : cString(), name);
    // Looked up before anything is saved or switched, so an unknown name leaves the current player
    // untouched.
    cPlayerBase* found = FindPlayer(name);
    if (found == nullptr) {
        Warn(u"Can't find payer '%s', leave old player.", name);
        return 0;
    }
    // The old profile's bank and its progress go to disk together, so a crash after the change
    // cannot keep a purchase without its price.
    if (m_current != nullptr) {
        // Must run while m_current is still the old player, and before LoadProgressFiles refills
        // the map and garden scenes with the new one's progress.
        SaveCurrentProfile();
    }
    m_current = found;
    m_current->LoadProgressFiles();
    return 0;
}

int cMiddle::DeletePlayer(const cString& name) {
    if (m_current != nullptr && name == m_current->GetDisplayName()) {
        return 0;
    }
    Info(u"Delete player '%s'", name);
    cPlayerBase* found = FindPlayer(name);
    if (found == nullptr) {
        Warn(u"Can't find payer '%s'.", name);
        return 0;
    }
    if (found == m_current) {
        // The name differs from the current one only in letter case: the current player is
        // never deleted (the game would go on with a freed profile).
        return 0;
    }
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->get() == found) {
            // Taken out of the list first, so the object outlives the erase and can still delete
            // its files; it is freed at the end of this block.
            std::unique_ptr<cPlayerBase> removed = std::move(*it);
            const size_t index = static_cast<size_t>(it - m_players.begin());
            m_players.erase(it);
            // Keeps a running walk on the same profile: at position 3, deleting index 1 shifts
            // that profile to 2. The loop must end after the erase, which invalidates the
            // iterator.
            if (m_iteration != kIterationEnd && m_iteration > index) {
                --m_iteration;
            }
            removed->DeleteProfileFiles();
            break;
        }
    }
    return 0;
}

int cMiddle::AddPlayer(cPlayerBase* player, bool isNew) {
    if (player == nullptr) {
        return 0;
    }
    // The list takes ownership here, so the caller must not delete the player or add it twice.
    // Growth of the vector moves the owning pointers, not the profiles, and m_current stays valid.
    m_players.emplace_back(player);
    // The counter stops at its maximum instead of overflowing; TakeFreeProfileName wraps it to 0
    // when that name is taken.
    if (isNew && m_profileCounter < std::numeric_limits<int32_t>::max()) {
        ++m_profileCounter;
    }
    return 0;
}

cPlayerBase* cMiddle::FindPlayer(const cString& name) const {
    const cString lowered = ToLowerRange(name.c_str(), name.c_str() + name.Length());
    for (const std::unique_ptr<cPlayerBase>& player : m_players) {
        const cString& own = player->GetDisplayName();
        if (ToLowerRange(own.c_str(), own.c_str() + own.Length()) == lowered) {
            return player.get();
        }
    }
    return nullptr;
}

cPlayerBase* cMiddle::FirstPlayer() {
    m_iteration = m_players.empty() ? kIterationEnd : 0;
    return m_players.empty() ? nullptr : m_players.front().get();
}

// With two profiles, FirstPlayer gives index 0, this gives index 1, then null until FirstPlayer is
// called again. There is one position per object, so walks must not be nested; PlayerAt does not
// disturb it.
cPlayerBase* cMiddle::NextPlayer() {
    if (m_iteration == kIterationEnd || m_iteration >= m_players.size()) {
        m_iteration = kIterationEnd;
        return nullptr;
    }
    ++m_iteration;
    if (m_iteration >= m_players.size()) {
        m_iteration = kIterationEnd;
        return nullptr;
    }
    return m_players[m_iteration].get();
}

uint32_t cMiddle::PlayerCount() const {
    return static_cast<uint32_t>(m_players.size());
}

cPlayerBase* cMiddle::PlayerAt(uint32_t index) const {
    return index < m_players.size() ? m_players[index].get() : nullptr;
}

const cString& cMiddle::GetCurrentPlayerName() const {
    // Static, so the returned reference stays valid after the call when there is no current
    // player.
    static const cString empty;
    return m_current ? m_current->GetDisplayName() : empty;
}

int32_t cMiddle::GetWindowMode() const {
    return m_windowMode;
}

int cMiddle::ShowWindow(const cString& name, int32_t mode) {
    if (name == u"main" || name == u"options" || name == u"highscores" || name == u"help" ||
        name == u"escape") {
        // Closing comes before showing, or the new window would receive the close request too.
        // Names not listed here open over what is already shown.
        CloseAllWindows();
    } else if (name == u"profile_select") {
        if (cGUI* gui = Gui(); gui != nullptr && gui->IsWindowShown(cString(u"profile_add"))) {
            gui->CloseWindow(cString(u"profile_add"));
        }
    }
    // Stored before the window is shown, so code that runs on showing already reads the new mode.
    m_windowMode = mode;
    if (cGUI* gui = Gui()) {
        gui->ShowWindow(name);
    }
    return 1;
}

void cMiddle::OnWindowClosed(const cString& name) {
    if (!(name == u"messagebox") || messageBox == nullptr) {
        return;
    }
    cString left;
    cString right;
    // The tag "delete=3" splits into "delete" and "3"; the first button then sends 3 as the list
    // index, and the second leaves the profile alone.
    SplitAtFirst(messageBox->GetTag(), cString(u"="), left, right);
    if (left == u"delete" && messageBox->GetResult() == 0) {
        if (cGUI* gui = Gui()) {
            gui->SendEvent(gui->FindWindow(cString(u"profile_select")), kDeleteProfileEvent,
                           ParseInt(right.c_str()), 0);
        }
    }
}

void cMiddle::CloseAllWindows() {
    cGUI* gui = Gui();
    if (gui == nullptr) {
        return;
    }
    // The next window is looked up from the current one after its event, so a close handler must
    // not destroy its window on the spot.
    for (oxa::cWindow* window = gui->FirstWindow(); window != nullptr; window = gui->NextWindow(window)) {
        if (!(window->GetName() == u"dump") && gui->IsShown(window) &&
            window->GetWindowFunction() != nullptr) {
            gui->SendEvent(window, evClose, 0, 0);
        }
    }
}

// Does nothing with the name; a subclass can override it.
void cMiddle::SetCursor(const cString&) {}

oxa::cWindow* cMiddle::LoadWindow(const cString& name, const cString& script,
                                  std::unique_ptr<oxa::cWindowFunction> function) {
    cGUI* gui = Gui();
    if (gui == nullptr) {
        return nullptr;
    }
    // The function is moved away here, so below it is reached through the window.
    oxa::cWindow* window = gui->AddWindow(name, std::move(function));
    if (window == nullptr) {
        return nullptr;
    }
    // FillWindow is one global name shared by the window scripts; after a failed script it could
    // still be an earlier window's, so it is not called then.
    if (luafile(cPath(script), u"cMiddle::LoadWindow") == 0) {
        CallScriptFunction("FillWindow", window, u"cMiddle::LoadWindow");
    }
    if (window->GetWindowFunction() != nullptr) {
        // Sent after the filling, so the function can find the controls the script made. Both
        // events go out even when the script failed.
        gui->SendEvent(window, evRelocalise, 0, 0);
        gui->SendEvent(window, evLoaded, 0, 0);
    }
    return window;
}
