/*
 * Owns the engine's long-lived parts and drives a frame: Update advances time, Render draws the
 * focused scene and the console over it. Construction order matters, since the settings script
 * runs last and finds the log, renderer and sound in place; the destructor keeps the log until
 * late, because the teardown still writes to it. Keys go to the console, then the GUI, then the
 * focused scene, and stop at the first that takes them; mouse input skips the console. Registered
 * scenes are owned here, and at most one has the focus.
 */
#include "engine/core/Game.h"

#include "engine/base/Locale.h"
#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/LogSystem.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/io/FileSystem.h"
#include "engine/render/Font.h"
#include "engine/render/Render.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFile.h"
#include "engine/script/Script.h"
#include "engine/sound/SoundManager.h"

namespace {

cGame* g_game = nullptr;
// Process-wide, as the step cadence is: one accumulator for the one application core.
float g_accumulator = 0.0f;

void PlayGuiSample(const cString& name) {
    oxa::cSound sound(name);
    sound.Play();
}

void SetGuiLocale(const cString& name) {
    if (g_game != nullptr) {
        g_game->SetLocale(name);
    }
}

} // namespace

[[gnu::hot]] cGame* cGame::Get() {
    return g_game;
}
float cGame::GetAccumulator() {
    return g_accumulator;
}
void cGame::ResetAccumulator() {
    g_accumulator = 0.0f;
}

cGame::cGame() {
    g_accumulator = 0.0f;
    batch = std::make_unique<cSpriteBatch>(65536, 500);
    gui = std::make_unique<cGUI>(1024.0f, 768.0f);
    // Set before the steps below, since scripts run by this constructor may already ask for the
    // core through Get.
    g_game = this;
    gui::GuiHost& host = gui::Host();
    host.batch = batch.get();
    host.gui = gui.get();
    host.setLocale = SetGuiLocale;
    host.playSample = PlayGuiSample;

    m_log = std::make_unique<cLog>(1024, 768);
    Log(eLogColor::Info, u"cGame", u"System paths:");
    const struct {
        const char16_t* line;
        ePathMacro macro;
    } paths[] = {
        {u"  {ExePath} = %s\n", ePathMacro::Exe},
        {u"  {StaticPath} = %s\n", ePathMacro::Static},
        {u"  {AppPath} = %s\n", ePathMacro::App},
        {u"  {UserPath} = %s\n", ePathMacro::User},
    };
    for (const auto& p : paths) {
        const cString& value = GetPathMacro(p.macro);
        m_log->Print(p.line, value, FormatArg::Empty());
    }

    CreateScript();
    CreateRender();
    RegisterRenderCommands(GetScriptState()); // for the console
    CreateSoundManager();
    RunUserScript(cPath(u"{AppPath}/conf/settings.lua"), u"cGame");
}

cGame::~cGame() {
    // no scene may see a dangling focus while the scenes go
    m_focused = nullptr;
    // Each scene is destroyed while its slot stays in the list, so a destructor that reaches back
    // into the list finds null entries, which the loops over the scenes skip.
    for (std::unique_ptr<oxa::cWidget>& scene : m_scenes)
        scene.reset();

    if (GetRender() != nullptr) {
        Log(eLogColor::Info, u"cRender", u"Destroyed.");
        DestroyRender();
    }
    Log(eLogColor::Info, u"DestroyRender", u"Ok");
    DestroyScript();
    DestroySoundManager();

    // The console shares ownership of its font and has to let go before the registry is emptied,
    // or the font would live on past that point.
    if (m_log != nullptr && m_log->GetConsole() != nullptr)
        m_log->GetConsole()->ReleaseFont();
    GetFontRegistry().clear();
    GetTextureRegistry().clear();
    ClearLocaleTable();

    // the GUI's windows and controls, going below, find neither batch nor window manager here
    gui::GuiHost& host = gui::Host();
    host.batch = nullptr;
    host.gui = nullptr;
    batch.reset();
    gui.reset();
    m_log.reset();
    host.setLocale = nullptr;
    host.playSample = nullptr;
    g_game = nullptr;
    localeName.Clear();
    m_scenes.clear();
    m_scenes.shrink_to_fit();
}

// Takes ownership: the scene must come from new and be registered only once. Null is ignored.
void cGame::RegisterScene(oxa::cWidget* scene) {
    if (scene != nullptr)
        m_scenes.emplace_back(scene);
}

// Uses the frame time stored by Update, so Update goes first in a frame.
[[gnu::hot]] void cGame::Render() {
    cRender* render = GetRender();
    if (render != nullptr)
        render->BeginFrameStats();
    if (m_focused != nullptr) {
        m_focused->Render();
    } else if (render != nullptr) {
        render->SetClearColor(0.0f, 0.25f, 0.25f, 1.0f);
        const DeviceHolder& holder = render->Holder();
        if (holder.device != nullptr)
            holder.device->Clear(0, nullptr, D3DCLEAR_TARGET, holder.clearColour, 1.0f, holder.clearStencil);
    }
    // drawn whether or not the console switch is set: an open console stays visible; a closed
    // one that is not sliding has nothing to draw, and its font is not looked for every frame
    cConsole* console = m_log != nullptr ? m_log->GetConsole() : nullptr;
    if (console != nullptr && (console->Height() > 0 || console->SlideSpeed() != 0))
        console->Draw(frameTime, batch.get());
    if (render != nullptr)
        render->EndFrameStats();
    ++frameCount;
}

[[gnu::hot]] void cGame::Update(float dt) {
    frameTime = dt;
    // decided before the GUI update: a window shown during it does not stop this frame's step
    const bool mayRun = SceneMayRun();
    // However many steps have built up, the GUI update and Tick run at most once per call and the
    // rest of the backlog is dropped. At 2.5 steps they run once and half a step stays; at 0.5
    // steps they do not run. The scene's Update below gets the real dt instead.
    g_accumulator = g_accumulator + dt;
    if (g_accumulator >= kFixedStep) {
        if (gui)
            gui->Update(kFixedStep);
        if (mayRun && m_focused != nullptr)
            m_focused->Tick();
        while (g_accumulator >= kFixedStep)
            g_accumulator = g_accumulator - kFixedStep;
    }
    // The focus is read again because the GUI update or Tick may have changed or cleared it.
    if (mayRun && m_focused != nullptr)
        m_focused->Update(dt);
}

void cGame::OnResize(int width, int height) {
    if (cRender* render = GetRender())
        render->SetFullViewport(0, 0, width, height == 0 ? 1 : height);
    if (gui)
        gui->SetScreenSize(width, height);
}

// While modalCounter is not 0 the scene gets no input. A non-zero answer from the scene becomes 1,
// the value the callers use for taken.
int cGame::ToScene(int kind, int value) {
    if (m_focused == nullptr || modalCounter != 0)
        return 0;
    return m_focused->OnEvent(kind, value) != 0 ? 1 : 0;
}

int cGame::OnKeyDown(int virtualKey) {
    cConsole* console = m_log ? m_log->GetConsole() : nullptr;
    if (consoleSwitch && console != nullptr && console->OnKeyDown(virtualKey))
        return 1;
    if (gui && gui->OnKeyDown(virtualKey))
        return 1;
    return ToScene(oxa::seKeyDown, virtualKey);
}

int cGame::OnChar(int unit) {
    cConsole* console = m_log ? m_log->GetConsole() : nullptr;
    if (consoleSwitch && console != nullptr && console->OnChar(unit))
        return 1;
    if (gui && gui->OnChar(static_cast<char16_t>(unit)))
        return 1;
    return ToScene(oxa::seChar, unit);
}

int cGame::OnMouseDown(int x, int y, int button) {
    // The position goes to the GUI only; the scene is told just the button. The last argument is 0
    // for a press and 1 for a release.
    if (gui && gui->OnMouseButton(x, y, button, 0))
        return 1;
    return ToScene(oxa::seButtonDown, button);
}

int cGame::OnMouseUp(int x, int y, int button) {
    if (gui && gui->OnMouseButton(x, y, button, 1))
        return 1;
    return ToScene(oxa::seButtonUp, button);
}

int cGame::OnMouseMove(int x, int y) {
    if (gui && gui->OnMouseMove(x, y))
        return 1;
    // x goes in the low 16 bits and y in the high ones: x = 300, y = 200 gives 0x00C8012C. A
    // negative coordinate keeps its low 16 bits, so -1 arrives as 0xFFFF and needs sign extension.
    const uint32_t packed = (static_cast<uint32_t>(y) & 0xFFFFu) << 16 | (static_cast<uint32_t>(x) & 0xFFFFu);
    return ToScene(oxa::seMouseMove, static_cast<int>(packed));
}

void cGame::SetFocus(const cString& name) {
    if (m_focused != nullptr && m_focused->GetName() == name) {
        Log(eLogColor::Warning, u"cGame", u"Widget with name '%s' is focused already.", name);
        return;
    }
    // The old scene is still the focused one while OnUnfocus runs. The focus is then cleared
    // before the search, so an unknown name leaves no scene focused.
    if (m_focused != nullptr) {
        m_focused->OnUnfocus();
        m_focused = nullptr;
    }
    for (const std::unique_ptr<oxa::cWidget>& scene : m_scenes) {
        if (scene != nullptr && scene->GetName() == name) {
            m_focused = scene.get();
            // Reset before OnFocus, so whatever the new scene adds to the counter there is kept.
            modalCounter = 0;
            scene->OnFocus();
            Log(eLogColor::Info, u"cGame", u"Set focus to widget with name '%s'.", name);
            return;
        }
    }
    Log(eLogColor::Warning, u"cGame", u"Widget with name '%s' not found.", name);
}

const cString& cGame::GetFocusName() const {
    static const cString none;
    return m_focused != nullptr ? m_focused->GetName() : none;
}

void cGame::SetLocale(const cString& name) {
    localeName = name;
    // An unsafe name is treated as a missing locale: it would otherwise reach a file path.
    if (!IsSafeLocaleName(localeName) ||
        luafile(cPath(FormatString(u"{StaticPath}/conf/locale_%s.lua", localeName)), u"cGame::SetLocale") !=
            0) {
        Log(eLogColor::Warning, u"cGame", u"Locale with name %s not found, change to en", name);
        localeName = cString(u"en");
        luafile(cPath(u"{StaticPath}/conf/locale_en.lua"), u"cGame::SetLocale");
    }

    // The locale's font and texture folders are loaded directly, not through Lua text built
    // from the name, so a name can never become script source.
    cFileSystem fs;
    // Each folder falls back to en on its own, so a locale with fonts but no textures still uses
    // its own fonts.
    for (const char16_t* folder : {u"{StaticPath}/font/%s", u"{StaticPath}/texture/locale/%s"}) {
        const cPath wanted(FormatString(folder, localeName));
        UpdateTextureFolder(fs.Exists(wanted) ? wanted : cPath(FormatString(folder, u"en")));
    }

    if (gui)
        gui->Relocalise();
    // every scene, not only the focused one; answers are ignored
    for (size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i] != nullptr)
            m_scenes[i]->OnEvent(oxa::seLocaleChanged, 0);
}
