#pragma once
// cGame: the application core. The shell creates it once before the main window, feeds it every
// frame (Render between the device's Begin and End, then Update, also on refused frames) and
// every input event, and destroys it at the very end. It owns every scene (oxa::cWidget) from
// its construction to shutdown, decides the one focused scene that is drawn, stepped and given
// input, runs the fixed 1/30 s step, and owns the GUI and the log system. Main thread only.
//
// The process-wide pointer (cGame::Get) is set during construction, just before the log system
// is made, and cleared at the end of destruction; outside that window it is null.
//
// Fields that other parts read and write directly are public: keepRunning (set by the game
// object during start-up), modalCounter (the message box and the pause window), consoleSwitch
// (cleared after "autoexec.lua"), batch (the 2-D vertex batch), gui, localeName, frameTime (the
// console), fps and frameCount (the 500 ms timer). As throughout the code, a public field is
// named plainly and a private member with m_, so a reader sees at the name who may touch it.

#include "engine/base/Numbers.h"
#include "engine/base/String.h"
#include "engine/core/Widget.h"

#include <cstdint>
#include <memory>
#include <vector>

class cGUI;
class cLog;
class cSpriteBatch;

class cGame {
public:
    cGame();
    ~cGame();
    cGame(const cGame&) = delete;
    cGame& operator=(const cGame&) = delete;

    static cGame* Get();

    // One drawn frame: the focused scene (or the clear colour), then the console.
    void Render();
    // dt in seconds: at most one fixed step (GUI update, then the focused scene's Tick) per
    // frame, then the focused scene's Update(dt). Nothing of the scene while modalCounter > 0.
    void Update(float dt);
    // Client size in pixels.
    void OnResize(int width, int height);
    // Each answers 1 when the console, the GUI or the scene consumed the event. Button: 0 left,
    // 1 middle, 2 right; positions in client pixels.
    int OnKeyDown(int virtualKey);
    int OnChar(int unit);
    int OnMouseDown(int x, int y, int button);
    int OnMouseUp(int x, int y, int button);
    int OnMouseMove(int x, int y);

    // Focuses the first scene of that name (exact comparison); an unknown name leaves none.
    void SetFocus(const cString& name);
    // The focused scene's name, or a shared empty string.
    const cString& GetFocusName() const;
    oxa::cWidget* GetFocused() const { return m_focused; }
    // Runs the locale script (falls back to "en"), reloads the locale's fonts and textures,
    // re-translates the windows and sends every scene the locale-changed event.
    void SetLocale(const cString& name);

    // Called by the cWidget constructor: the application core owns the scene from then on (a
    // scene made while there is no application core belongs to whoever made it).
    void RegisterScene(oxa::cWidget* scene);
    const std::vector<std::unique_ptr<oxa::cWidget>>& GetScenes() const { return m_scenes; }

    // The fixed-step accumulator (seconds not yet stepped), for tests and the editors.
    static float GetAccumulator();
    static void ResetAccumulator();

    bool keepRunning = false;
    int32_t modalCounter = 0;
    bool consoleSwitch = true;
    std::unique_ptr<cSpriteBatch> batch; // 65,536 vertices, 500 runs
    std::unique_ptr<cGUI> gui;
    cString localeName;
    float frameTime = 0.01f;
    int32_t fps = 0;
    int32_t frameCount = 0;

private:
    bool SceneMayRun() const { return m_focused != nullptr && modalCounter == 0; }
    int ToScene(int kind, int value);

    oxa::cWidget* m_focused = nullptr;
    std::vector<std::unique_ptr<oxa::cWidget>> m_scenes; // construction order
    std::unique_ptr<cLog> m_log;
};
