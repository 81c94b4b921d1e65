/*
 * Brings the game object up, finishes its setup once loading ends, and takes it down again. The
 * constructor publishes the object through a file-level pointer and as the world's game host, and
 * the destructor withdraws both. InitApplication registers the script functions and starts the
 * splash; OnEndLoading then builds what needs loaded data, in dependency order: sprites, scenes,
 * sounds, levels, windows, and last the switch to the menu. The scene links filled there are
 * tested for null wherever they are used, so the game object also works with some of them absent.
 */
#include "game/Garden.h"

#include "game/Garden_local.h"
#include "game/Player.h"

#include "app/ResourceFunctions.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/io/BitStream.h"
#include "engine/platform/Shell.h"
#include "engine/script/Script.h"

namespace {

// Set by the constructor and cleared by the destructor; it does not own the object.
cGarden* g_garden = nullptr;
// Read once, in InitApplication, so a registrar has to be set before that call to take effect.
cGarden::ScriptRegistrar g_gameControls = nullptr;

} // namespace

void cGarden::SetGameControlRegistrar(ScriptRegistrar registrar) {
    g_gameControls = registrar;
}

cGarden::cGarden() : m_particles(std::make_unique<cParticleSystem>()) {
    g_garden = this;
    SetGameHost(this);
    // Starting volumes, in force until InitApplication puts the ones from the settings in their
    // place.
    SetMusicVolumes(0.5f, 0.5f);
}

cGarden::~cGarden() {
    // The profiles' files go as one set while the scenes still hold the progress.
    SaveProfilesAtExit();
    // Set after the save above and before the scenes are cleared, so whatever looks at the flag
    // during the rest of the teardown finds it set.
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
    // Cleared only if it still points here: had a second game object been made meanwhile, the
    // pointer would be that one's and must survive. The host below is treated the same way.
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
    // A non-zero result from the middle layer is passed on before anything of the game is
    // registered or shown.
    if (const int result = cMiddle::InitApplication(); result != 0) {
        return result;
    }
    Log(eLogColor::Info, u"cGarden", u"Start game initialization...");
    // Stays true through the whole of loading; OnEndLoading sets it back to false.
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
    // With no locale set, the first two letters of the user's language are taken, so "en-US" would
    // give "en".
    cString locale = GetCurrentLocale(cString());
    if (locale.IsEmpty()) {
        locale = cString::FromUtf8(GetUserLanguage()).Left(2);
    }
    if (game != nullptr) {
        game->SetLocale(locale);
    }
    m_particles->BindTextures();
    TakeSprites();
    // Fills in the scene links. Without a maker they stay as they were, and the steps below skip
    // each one that is null.
    if (GameSceneMaker maker = GetGameSceneMaker()) {
        maker(m_scenes);
    }
    if (m_scenes.comics != nullptr) {
        m_scenes.comics->LoadComic(cString(u"intro0"), cString(u"{StaticPath}\\comics\\intro0.CMX"));
        m_scenes.comics->LoadComic(cString(u"finish0"), cString(u"{StaticPath}\\comics\\finish0.CMX"));
    }
    ParseSounds();
    // A map that cannot be loaded is replaced by a new one, so loading goes on; the achieve scene
    // below is handled alike.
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
        // Leaves one empty level in the list, so index 0 is valid for SelectLevel from here on.
        AddLevel();
    }
    cMiddle::OnEndLoading();
    BuildWindows();
    if (game != nullptr) {
        game->keepRunning = false;
    }
    TakeWidescreenTexture();
    // Run after the scenes, levels and windows have been set up, so the script can work on them,
    // but before the menu is shown.
    luafile(cPath(cString(u"{StaticPath}\\conf\\autoexec.lua")), u"cGarden::OnEndLoading");
    if (game != nullptr) {
        // Comes after the script, so a value the script gave this switch does not last.
        game->consoleSwitch = false;
    }
    if (cGUI* gui = Gui()) {
        gui->pointerShown = true;
    }
    SetCursor(cString(u"pointer"));
    // "loading" matches no scene branch in SwitchScene; as origin it only has to differ from the
    // destination, since equal names are ignored.
    SwitchScene(cString(u"menu"), cString(u"loading"));
}

// Players made here are cPlayer objects, which is what lets the cast in GetCurrentPlayer succeed.
cPlayerBase* cGarden::CreatePlayer(const cString& folder) {
    return new cPlayer(folder);
}

// Null when there is no current player, so callers must test the result.
cPlayer* cGarden::GetCurrentPlayer() const {
    return dynamic_cast<cPlayer*>(m_current);
}

void cGarden::OnGameEvent(cObject* object, eGameEvent code, int32_t argument) {
    if (m_scenes.level != nullptr) {
        m_scenes.level->QueueEvent(object, static_cast<int32_t>(code), argument);
    }
}

void cGarden::PlaySound(eGameSound id) {
    ::PlaySound(id);
}
