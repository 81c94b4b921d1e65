#pragma once
// cGarden: the game object, the one subclass of the middle layer, and the hub through which
// scenes, windows and world objects reach the game's shared services: scene switching by name,
// windows and message boxes, the current player, sprite lookups and small drawing helpers, the
// level buffers, the stock and the bank, the game sounds and the random numbers. It is the
// world objects' game host (world/GameHost.h) while it exists.
//
// Life cycle: the shell creates it after the main window and device exist, calls
// InitApplication once, and deletes it before the device goes. Scenes, windows and the sound
// table exist only from the end of loading; nothing may call the scene-dependent operations
// before that (they do nothing while a scene is missing). At destruction the current player's
// progress is saved, the scenes cleared, and "{AppPath}/conf/settings.lua" written, before the
// middle layer writes "counter.dat" and the profiles. Main thread only.

#include "game/Flyers.h"
#include "game/SceneLinks.h"

#include "world/GameHost.h"
#include "world/ParticleSystem.h"
#include "world/Resources.h"

#include "app/Middle.h"
#include "app/TextureInfo.h"
#include "app/Vec2.h"

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

class cBitStream;
class cObject;
class cPlayer;
class cSpriteBatch;

namespace oxa {
class cWindowFunction;
} // namespace oxa

// The message box's picture and its buttons (cGarden::ShowMessageBox).
enum class eMessageIcon : int32_t { Error = 0, Information = 1, Warning = 2, Question = 3 };
enum class eMessageButtons : int32_t { Ok = 0, OkCancel = 1, YesNo = 2 };

class cGarden : public cMiddle, public cGameHost {
public:
    static constexpr int kSoundCount = static_cast<int>(kGameSoundCount);

    // Makes the window function of a game window; the menus and game windows plug theirs in by
    // window name (SetWindowFunctionMaker). A window without one gets the toolkit's default.
    using WindowFunctionMaker = std::unique_ptr<oxa::cWindowFunction> (*)();
    static void SetWindowFunctionMaker(const cString& window, WindowFunctionMaker maker);

    // The game-control Lua functions, registered by InitApplication after the GUI, font and
    // resource-script functions.
    using ScriptRegistrar = bool (*)();
    static void SetGameControlRegistrar(ScriptRegistrar registrar);

    cGarden();
    ~cGarden() override;

    static cGarden* Get();

    int InitApplication() override;
    void OnEndLoading() override;
    cPlayerBase* CreatePlayer(const cString& folder) override;
    int ShowWindow(const cString& name, int32_t mode) override;
    using cMiddle::ShowWindow;
    void OnWindowClosed(const cString& name) override;
    void SetCursor(const cString& name) override;

    cSpriteBatch* GetSpriteBatch() const override;
    // The game's particle effects, owned by the game object for the whole run.
    cParticleSystem& GetParticleSystem() { return *m_particles; }
    cParticleSystem* GetParticles() override { return m_particles.get(); }
    // The windows' flyers (the level's panel sends its trails here); the level scene steps and
    // draws them.
    cFlyerList& GetFlyers() { return m_flyers; }
    // Forwarded to the level scene's queue (nothing without a level scene).
    void OnGameEvent(cObject* object, eGameEvent code, int32_t argument) override;
    void PlaySound(eGameSound id) override;
    // The map, level or garden scene when it is focused, else null.
    cObjectSceneLink* GetActiveScene() const;
    int32_t GetProfileCounter() const { return m_profileCounter; }
    // Destinations "menu", "map", "level", "achieve", "comics"; equal names do nothing.
    void SwitchScene(const cString& destination, const cString& origin);
    // An icon or buttons outside the names show no picture or leave the buttons as they were.
    void ShowMessageBox(eMessageIcon icon, eMessageButtons buttons, const cString& text, const cString& tag);
    cPlayer* GetCurrentPlayer() const;

    // Sprite lookups (app/TextureInfo.h): an empty record and a warning when not found.
    SpriteInfo GetSpriteInfo(const cString& atlas, const cString& area) const override;
    SpriteInfo GetSpriteInfoEx(const cString& area) const override;
    int32_t GetSpriteCount(const cString& atlas) const;
    cString GetSpriteName(const cString& atlas, int32_t index) const;
    // The progress and shadow sprites (world/GameHost.h: DrawProgress, DrawShadow).
    const cUnitSprites* GetUnitSprites() const override { return &m_unitSprites; }
    const SpriteInfo& GetProgressSprite() const { return m_unitSprites.GetProgress(); }
    const SpriteInfo& GetShadowSprite() const { return m_unitSprites.GetShadow(); }
    // Takes the progress and shadow sprites from the atlases (done at the end of loading).
    void TakeSprites() { m_unitSprites.Take(); }

    // Sector 0..n-1 of the vector's direction, sector 0 centred on +x, anticlockwise. n = 0 or a
    // NaN direction answers 0; a direction a hair below sector 0's lower edge answers n - 1, never n.
    static int32_t GetDirectionIndex(const vec2& v, uint32_t n);
    // The pointer in design units (y up), whole values.
    vec2 GetMousePos() const;
    // The 4:3 column's side bars over the main window's client area.
    void DrawWidescreenBars(cSpriteBatch& batch) const;
    // The same over a screen of width x height pixels: the texture "widescreen" on the left,
    // mirrored on the right; nothing shows when the screen is 4:3 or narrower.
    void DrawWidescreenBars(cSpriteBatch& batch, float width, float height) const;
    // Takes the texture "widescreen" from the registry (done at the end of loading).
    void TakeWidescreenTexture();

    // Level buffers (see game/GardenLevels.cpp).
    int32_t AddLevel();
    void SelectLevel(int32_t index);
    void ReloadLevel();
    void NextLevel();
    void PrevLevel();
    void StoreLevel();
    void MoveLevelUp();
    void MoveLevelDown();
    void DeleteLevel();
    // Reads every "lvl" file of the folder ("{StaticPath}\level" by default); the count.
    int32_t LoadLevels(const cString& folder = cString(u"{StaticPath}\\level"));
    // Writes every buffer as "level%03i.lvl", replacing the old set only when every new file was
    // written; false (old files kept) otherwise.
    bool SaveLevels(const cString& folder = cString(u"{StaticPath}\\level"));
    int32_t GetLevelIndex() const { return m_levelIndex; }
    size_t GetLevelCount() const { return m_levels.size(); }
    const cBitStream* GetLevelBuffer(size_t i) const;

    // Stock and bank of the current player (nothing without one; reads answer 0).
    bool HasResources(const ResourceVector& v) const override;
    bool SpendResources(const ResourceVector& v) override;
    void AddResources(const ResourceVector& v) override;
    void AddMoney(int32_t amount);
    void SpendMoney(int32_t amount);
    int32_t GetMoney() const override;
    bool IsIntroPending() const override;
    ResourceVector& GetStock();
    ResourceVector GetStock() const override;
    int32_t GetStockFood() const;
    int32_t GetStockWood() const;
    int32_t GetStockMoney() const;

    // Builds the game sound table from the sound manager's samples and starts "music3".
    void ParseSounds();
    // The sample index of a game sound, 0 when it is silent or unknown.
    int32_t GetSoundSample(uint32_t id) const;

    // The text "settings.lua" holds: the display mode, the two volumes, hints, and the locale
    // (written only when it is a safe locale name, else empty).
    static cString BuildSettingsText(bool windowed, float soundVolume, float musicVolume,
                                     const cString& locale);

    const GameScenes& GetScenes() const { return m_scenes; }
    // Tests and the scene layer: installs scenes without the maker.
    void SetScenes(const GameScenes& scenes) { m_scenes = scenes; }

    int32_t levelMusic = 0; // music-list index of the level's track, set by the level scene
    int32_t menuMusic = 0;  // music-list index of "music3"

private:
    // The sixteen game windows in their order, each with its window function (GardenWindows.cpp).
    void BuildWindows();
    void WriteSettings() const;
    bool HasLevel() const { return m_scenes.level != nullptr; }

    std::unique_ptr<cParticleSystem> m_particles;
    cFlyerList m_flyers{true};
    std::vector<int32_t> m_sounds;
    GameScenes m_scenes;
    // A level file held whole, with the path it was read from (empty for a level made here),
    // which is what the log names when the level turns out damaged.
    struct LevelBuffer {
        std::unique_ptr<cBitStream> data;
        cString source;
    };
    std::vector<LevelBuffer> m_levels;
    int32_t m_levelIndex = 0;
    TextureHandle m_widescreen;
    cUnitSprites m_unitSprites;
};

// Plays the game sound of that id once on a free channel of its sample; silent for an unknown
// id, a sample that did not load, or before the table exists.
void PlaySound(eGameSound id);
