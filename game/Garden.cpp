#include "game/Garden.h"

#include "game/Player.h"

#include "app/MessageBoxLink.h"
#include "app/ResourceFunctions.h"
#include "world/Geometry.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/platform/Shell.h"
#include "engine/render/SpriteBatch.h"
#include "engine/script/Script.h"
#include "engine/sound/SoundManager.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

cGarden* g_garden = nullptr;
GameSceneMaker g_sceneMaker = nullptr;
cGarden::ScriptRegistrar g_gameControls = nullptr;

std::map<cString, cGarden::WindowFunctionMaker>& WindowMakers() {
    static std::map<cString, cGarden::WindowFunctionMaker> makers;
    return makers;
}

// The sixteen game windows in the order they are built; every script is in "{StaticPath}/gui/".
struct WindowRow {
    const char16_t* name;
    const char16_t* script;
};
constexpr WindowRow kWindows[] = {
    {u"escape", u"escape.lua"},
    {u"messagebox", u"messagebox.lua"},
    {u"main", u"main.lua"},
    {u"map", u"map.lua"},
    {u"level", u"level.lua"},
    {u"options", u"options_win.lua"},
    {u"hint", u"hint.lua"},
    {u"start", u"start.lua"},
    {u"finish", u"finish.lua"},
    {u"achieve", u"achieve.lua"},
    {u"train", u"train.lua"},
    {u"locale", u"locale.lua"},
    {u"comics", u"comics.lua"},
    {u"profile_add", u"profile_add.lua"},
    {u"profile_new", u"profile_new.lua"},
    {u"profile_select", u"profile_select.lua"},
};

cGame* Game() {
    return cGame::Get();
}

cGUI* Gui() {
    cGame* game = cGame::Get();
    return game ? game->gui.get() : nullptr;
}

void Focus(const char16_t* scene) {
    if (cGame* game = Game()) {
        game->SetFocus(cString(scene));
    }
}

void SetMusicVolumes(float sound, float music) {
    if (oxa::cSoundManager* sm = oxa::GetSoundManager()) {
        sm->SetVolume(oxa::cSoundManager::KIND_EFFECTS, sound);
        sm->SetVolume(oxa::cSoundManager::KIND_MUSIC, music);
    }
}

// Adds with wrap-around (counts are 32-bit and a script can push them to the edge).
int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

void SetGameSceneMaker(GameSceneMaker maker) {
    g_sceneMaker = maker;
}
GameSceneMaker GetGameSceneMaker() {
    return g_sceneMaker;
}

void cGarden::SetGameControlRegistrar(ScriptRegistrar registrar) {
    g_gameControls = registrar;
}

void cGarden::SetWindowFunctionMaker(const cString& window, WindowFunctionMaker maker) {
    if (maker == nullptr) {
        WindowMakers().erase(window);
    } else {
        WindowMakers()[window] = maker;
    }
}

cGarden::cGarden() : m_particles(std::make_unique<cParticleSystem>()) {
    g_garden = this;
    SetGameHost(this);
    SetMusicVolumes(0.5f, 0.5f);
}

cGarden::~cGarden() {
    // The profiles' files go as one set while the scenes still hold the progress.
    SaveProfilesAtExit();
    if (cPlayer* player = GetCurrentPlayer()) {
        player->progressSaved = true;
    }
    for (cObjectSceneLink* scene :
         {static_cast<cObjectSceneLink*>(m_scenes.level), static_cast<cObjectSceneLink*>(m_scenes.map),
          static_cast<cObjectSceneLink*>(m_scenes.achieve)}) {
        if (scene != nullptr) {
            scene->Clear();
        }
    }
    m_levels.clear();
    WriteSettings();
    m_flyers.Clear(); // their trails are the particle system's
    m_particles.reset();
    m_widescreen.reset();
    m_unitSprites.Clear();
    m_sounds.clear();
    // The scenes belong to the application core, which outlives the game object; the links
    // are dropped so nothing reaches them through the game object any more.
    m_scenes = GameScenes{};
    if (g_garden == this) {
        g_garden = nullptr;
    }
    if (&GameHost() == this) {
        SetGameHost(nullptr);
    }
}

cGarden* cGarden::Get() {
    return g_garden;
}

int cGarden::InitApplication() {
    if (const int result = cMiddle::InitApplication(); result != 0) {
        return result;
    }
    Log(eLogColor::Info, u"cGarden", u"Start game initialization...");
    if (cGame* game = Game()) {
        game->keepRunning = true;
    }
    // The GUI and font functions come first, inside the resource-script registration.
    RegisterResourceFunctions();
    if (g_gameControls != nullptr) {
        g_gameControls();
    }
    SetMusicVolumes(SettingsVolume("soundVolume"), SettingsVolume("musicVolume"));
    if (SceneMaker splash = GetSplashSceneMaker()) {
        if (oxa::cWidget* scene = splash(*this)) {
            if (cGame* game = Game()) {
                game->SetFocus(scene->GetName());
            }
        }
        Log(eLogColor::Info, u"cGarden", u"Show splash screen...");
    } else {
        // No splash to show: the stage passes on to loading at once.
        Log(eLogColor::Warning, u"cGarden", u"No splash scene, splash skipped");
        OnEndSplash();
    }
    return 0;
}

void cGarden::OnEndLoading() {
    cGame* game = Game();
    cString locale = GetCurrentLocale(cString());
    if (locale.IsEmpty()) {
        locale = cString::FromUtf8(GetUserLanguage()).Left(2);
    }
    if (game != nullptr) {
        game->SetLocale(locale);
    }
    m_particles->BindTextures();
    TakeSprites();
    if (g_sceneMaker != nullptr) {
        g_sceneMaker(m_scenes);
    }
    if (m_scenes.comics != nullptr) {
        m_scenes.comics->LoadComic(cString(u"intro0"), cString(u"{StaticPath}\\comics\\intro0.CMX"));
        m_scenes.comics->LoadComic(cString(u"finish0"), cString(u"{StaticPath}\\comics\\finish0.CMX"));
    }
    ParseSounds();
    if (m_scenes.map != nullptr && !m_scenes.map->LoadLevel()) {
        Log(eLogColor::Warning, u"cGarden::OnEndLoading", u"Map not found. New widget created.");
        m_scenes.map->NewLevel();
    }
    if (m_scenes.achieve != nullptr && !m_scenes.achieve->LoadLevel()) {
        Log(eLogColor::Warning, u"cGarden::OnEndLoading", u"Achieve not found. New widget created.");
        m_scenes.achieve->NewLevel();
    }
    if (const int32_t count = LoadLevels(); count > 0) {
        Log(eLogColor::Info, u"cGarden::OnEndLoading", u"%i levels loaded", count);
    } else {
        Log(eLogColor::Warning, u"cGarden::OnEndLoading", u"Levels not found, add default level");
        AddLevel();
    }
    cMiddle::OnEndLoading();
    for (const WindowRow& row : kWindows) {
        const cString name(row.name);
        std::unique_ptr<oxa::cWindowFunction> function;
        if (auto it = WindowMakers().find(name); it != WindowMakers().end()) {
            function = it->second();
        }
        if (name == u"messagebox") {
            messageBox = dynamic_cast<cMessageBoxLink*>(function.get());
        }
        LoadWindow(name, cString(u"{StaticPath}\\gui\\") + row.script, std::move(function));
    }
    if (game != nullptr) {
        game->keepRunning = false;
    }
    TakeWidescreenTexture();
    luafile(cPath(cString(u"{StaticPath}\\conf\\autoexec.lua")), u"cGarden::OnEndLoading");
    if (game != nullptr) {
        game->consoleSwitch = false;
    }
    if (cGUI* gui = Gui()) {
        gui->pointerShown = true;
    }
    SetCursor(cString(u"pointer"));
    SwitchScene(cString(u"menu"), cString(u"loading"));
}

cPlayerBase* cGarden::CreatePlayer(const cString& folder) {
    return new cPlayer(folder);
}

int cGarden::ShowWindow(const cString& name, int32_t mode) {
    cGUI* gui = Gui();
    if (name == u"messagebox" || name == u"hint" || name == u"train" || (name == u"options" && mode == 2)) {
        // Over what is shown.
    } else if (name == u"escape") {
        if (gui != nullptr) {
            gui->CloseWindow(cString(u"options"));
        }
    } else if (name == u"profile_select") {
        if (gui != nullptr && gui->IsWindowShown(cString(u"profile_add"))) {
            gui->CloseWindow(cString(u"profile_add"));
        }
    } else {
        CloseAllWindows();
    }
    m_windowMode = mode;
    if (gui != nullptr) {
        gui->ShowWindow(name);
    }
    return 1;
}

void cGarden::OnWindowClosed(const cString& name) {
    if (name == u"messagebox" && messageBox != nullptr && messageBox->GetResult() == 0 &&
        messageBox->GetTag() == u"exit_game") {
        PostQuitMessage(0);
    }
    cMiddle::OnWindowClosed(name);
}

void cGarden::SetCursor(const cString&) {
    cGUI* gui = Gui();
    if (gui == nullptr) {
        return;
    }
    if (!gui->pointer) {
        gui->pointer = std::make_unique<PointerSprite>();
    }
    gui->pointer->texture = FindTexture(cString(u"cursor_pointer"));
    gui->pointer->width = 32;
    gui->pointer->height = 32;
    gui->pointer->align = 9;
}

cSpriteBatch* cGarden::GetSpriteBatch() const {
    cGame* game = Game();
    return game ? game->batch.get() : nullptr;
}

void cGarden::OnGameEvent(cObject* object, eGameEvent code, int32_t argument) {
    if (m_scenes.level != nullptr) {
        m_scenes.level->QueueEvent(object, static_cast<int32_t>(code), argument);
    }
}

void cGarden::PlaySound(eGameSound id) {
    ::PlaySound(id);
}

cObjectSceneLink* cGarden::GetActiveScene() const {
    cGame* game = Game();
    if (game == nullptr) {
        return nullptr;
    }
    const cString& focused = game->GetFocusName();
    if (focused == u"map") {
        return m_scenes.map;
    }
    if (focused == u"level") {
        return m_scenes.level;
    }
    if (focused == u"achieve") {
        return m_scenes.achieve;
    }
    return nullptr;
}

void cGarden::SwitchScene(const cString& destination, const cString& origin) {
    if (destination == origin) {
        return;
    }
    cGUI* gui = Gui();
    if (origin == u"comics" && gui != nullptr) {
        if (oxa::cWindow* comics = gui->FindWindow(cString(u"comics"))) {
            gui->SendEvent(comics, evClose, 0, 0);
        }
    }
    if (destination == u"level") {
        if (m_scenes.map != nullptr) {
            SelectLevel(m_scenes.map->GetSelectedLevel());
        }
        Focus(u"level");
        ShowWindow(cString(u"start"), 1);
    } else if (destination == u"menu") {
        if (m_scenes.achieve != nullptr) {
            m_scenes.achieve->SetMenuMode(true);
        }
        Focus(u"achieve");
        ShowWindow(cString(u"main"), 2);
    } else if (destination == u"achieve") {
        if (m_scenes.achieve != nullptr) {
            m_scenes.achieve->SetMenuMode(false);
        }
        Focus(u"achieve");
        ShowWindow(cString(u"achieve"), 1);
    } else if (destination == u"map") {
        Focus(u"map");
        ShowWindow(cString(u"map"), 1);
    } else if (destination == u"comics") {
        Focus(u"comics");
        CloseAllWindows();
        ShowWindow(cString(u"comics"), 2);
    }
}

void cGarden::ShowMessageBox(int32_t icon, int32_t buttons, const cString& text, const cString& tag) {
    if (messageBox == nullptr) {
        Log(eLogColor::Warning, u"cGarden", u"No message box for '%s'", text);
        return;
    }
    static const char16_t* const kIcons[] = {u"icon_error", u"icon_info", u"icon_warning", u"icon_question"};
    const cString image(icon >= 0 && icon < 4 ? kIcons[icon] : u"");
    messageBox->SetText(text, cString());
    messageBox->SetImages(image, image);
    switch (buttons) {
        case 0:
            messageBox->SetButtons(GetLocaleText(cString(u"Ok")), cString());
            break;
        case 1:
            messageBox->SetButtons(GetLocaleText(cString(u"Ok")), GetLocaleText(cString(u"Cancel")));
            break;
        case 2:
            messageBox->SetButtons(GetLocaleText(cString(u"Yes")), GetLocaleText(cString(u"No")));
            break;
        default:
            break;
    }
    messageBox->SetTag(tag);
    ShowWindow(cString(u"messagebox"), 1);
}

cPlayer* cGarden::GetCurrentPlayer() const {
    return dynamic_cast<cPlayer*>(m_current);
}

int32_t cGarden::GetDirectionIndex(const vec2& v, uint32_t n) {
    return DirectionIndex(v, n);
}

SpriteInfo cGarden::GetSpriteInfo(const cString& atlas, const cString& area) const {
    return ::GetSpriteInfo(atlas, area);
}

SpriteInfo cGarden::GetSpriteInfoEx(const cString& area) const {
    return ::GetSpriteInfoEx(area);
}

int32_t cGarden::GetSpriteCount(const cString& atlas) const {
    return ::GetSpriteCount(atlas);
}

cString cGarden::GetSpriteName(const cString& atlas, int32_t index) const {
    return ::GetSpriteName(atlas, index);
}

vec2 cGarden::GetMousePos() const {
    int x = 0;
    int y = 0;
    GetCursorClientPos(x, y);
    if (cGUI* gui = Gui()) {
        gui->ScreenToDesign(x, y);
    }
    return vec2{static_cast<float>(x), static_cast<float>(y)};
}

void cGarden::TakeWidescreenTexture() {
    m_widescreen = FindTexture(cString(u"widescreen"));
}

void cGarden::DrawWidescreenBars(cSpriteBatch& batch) const {
    RECT client{};
    GetClientRect(GetMainWindow(), &client);
    DrawWidescreenBars(batch, static_cast<float>(client.right - client.left),
                       static_cast<float>(client.bottom - client.top));
}

void cGarden::DrawWidescreenBars(cSpriteBatch& batch, float w, float h) const {
    const float w43 = h * 4.0f / 3.0f;
    const float b = (w - w43) * 0.5f;
    // A 4:3 or narrower window has no bars, and a window without height no 2-D pass: drawing
    // would only cost a flush, or set up a projection that divides by zero.
    if (b <= 0.0f || h < 1.0f)
        return;
    Begin2D(w, h, false);
    batch.SetRunCount(0);
    DrawQuad(batch, m_widescreen, QuadRect{0, 0, b, h}, QuadRect{0, 0, 1, 1}, 0xFFFFFFFFu);
    DrawQuad(batch, m_widescreen, QuadRect{b + w43, 0, b, h}, QuadRect{1, 0, -1, 1}, 0xFFFFFFFFu);
    batch.Flush();
    End2D();
}

// ---- stock and bank ----------------------------------------------------------------------

bool cGarden::HasResources(const ResourceVector& v) const {
    const cPlayer* player = GetCurrentPlayer();
    if (player == nullptr) {
        return false;
    }
    for (int i = 0; i < ResourceVector::Count; ++i) {
        if (player->stock[i] < v[i]) {
            return false;
        }
    }
    return true;
}

bool cGarden::SpendResources(const ResourceVector& v) {
    cPlayer* player = GetCurrentPlayer();
    if (player == nullptr || !HasResources(v)) {
        return false;
    }
    for (int i = 0; i < ResourceVector::Count; ++i) {
        player->stock[i] = Sub(player->stock[i], v[i]);
    }
    if (m_scenes.level != nullptr) {
        m_scenes.level->RefreshVehicleItems();
    }
    return true;
}

void cGarden::AddResources(const ResourceVector& v) {
    cPlayer* player = GetCurrentPlayer();
    if (player == nullptr) {
        return;
    }
    for (int i = 0; i < ResourceVector::Count; ++i) {
        player->stock[i] = Add(player->stock[i], v[i]);
        player->levelGathered[i] = Add(player->levelGathered[i], v[i]);
    }
    if (v[ResourceVector::Money] > 0) {
        player->lifetimeLevelMoney = Add(player->lifetimeLevelMoney, v[ResourceVector::Money]);
    }
    // Any income may make a vehicle target payable (they cost gas).
    if (!(v == ResourceVector{}) && m_scenes.level != nullptr) {
        m_scenes.level->RefreshVehicleItems();
    }
}

void cGarden::AddMoney(int32_t amount) {
    if (cPlayer* player = GetCurrentPlayer()) {
        player->lifetimeBankIncome = Add(player->lifetimeBankIncome, amount);
        player->bank = Add(player->bank, amount);
    }
}

void cGarden::SpendMoney(int32_t amount) {
    if (cPlayer* player = GetCurrentPlayer()) {
        player->bank = player->bank >= amount ? Sub(player->bank, amount) : 0;
    }
}

int32_t cGarden::GetMoney() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->bank : 0;
}

bool cGarden::IsIntroPending() const {
    const cPlayer* player = GetCurrentPlayer();
    return player != nullptr && player->introPending;
}

ResourceVector& cGarden::GetStock() {
    static ResourceVector none;
    cPlayer* player = GetCurrentPlayer();
    if (player == nullptr) {
        none = ResourceVector{};
        return none;
    }
    return player->stock;
}

ResourceVector cGarden::GetStock() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock : ResourceVector{};
}

int32_t cGarden::GetStockWood() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock[ResourceVector::Wood] : 0;
}

int32_t cGarden::GetStockFood() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock[ResourceVector::Food] : 0;
}

int32_t cGarden::GetStockMoney() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock[ResourceVector::Money] : 0;
}

// ---- settings ----------------------------------------------------------------------------

cString cGarden::BuildSettingsText(bool windowed, float soundVolume, float musicVolume,
                                   const cString& locale) {
    // The file is run as a script at the next start: the locale goes in only when it is a plain
    // name, so no text of a script or the console can end the string and add code.
    const cString safe = IsSafeLocaleName(locale) ? locale : cString();
    return FormatString(u"runWindowed=%s\nsoundVolume=%f\nmusicVolume=%f\nshowHints=%s\ncurrentLocale='%s'\n",
                        windowed ? u"true" : u"false", soundVolume, musicVolume, u"true", safe);
}

void cGarden::WriteSettings() const {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    const float sound = sm ? sm->GetVolume(oxa::cSoundManager::KIND_EFFECTS) : 0.0f;
    const float music = sm ? sm->GetVolume(oxa::cSoundManager::KIND_MUSIC) : 0.0f;
    cGame* game = Game();
    const cString text =
        BuildSettingsText(!IsFullscreen(), sound, music, game ? game->localeName : cString());
    cDataManager::ReplaceTextFile(cPath(cString(u"{AppPath}\\conf\\settings.lua")), text);
}
