/*
 * Runs the loading scene around a cLoadQueue. The constructor makes the queue current and loads
 * the window with its textures; OnFocus ties the window's controls to a new run and executes the
 * loading script. Each Update then advances the queue by one step until it reports the end to the
 * owner, which must outlive this widget.
 */
#include "app/LoadingWidget.h"

#include "app/BackColor.h"
#include "app/Middle.h"

#include "engine/base/Log.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"
#include "engine/render/Render.h"
#include "engine/render/TextureFile.h"
#include "engine/script/Script.h"

namespace {

const cString& WindowName() {
    static const cString name(u"loading");
    return name;
}

cGUI* Gui() {
    cGame* game = cGame::Get();
    return game ? game->gui.get() : nullptr;
}

} // namespace

cLoadingWidget::cLoadingWidget(cMiddle& owner) : cWidget(cString(u"loading")), m_owner(owner) {
    // Registered before anything else is loaded, so that load items created from here on find a
    // queue.
    cLoadQueue::SetCurrent(&m_queue);
    LoadTextureFile(cPath(cString(u"{StaticPath}\\texture\\system\\gui_loading.jpg")));
    LoadTextureFile(cPath(cString(u"{StaticPath}\\texture\\system\\gui_loading_progress.jpg")));
    m_owner.LoadWindow(WindowName(), cString(u"{StaticPath}\\gui\\game_loading.lua"),
                       std::make_unique<oxa::cWindowFunction>());
}

cLoadingWidget::~cLoadingWidget() {
    if (m_queue.GetQueued() > 0)
        Log(eLogColor::Warning, u"cLoadingWidget", u"~cLoadingWidget: not all data was loaded.");
    // m_queue's destructor deletes the items and stops taking new ones.
}

void cLoadingWidget::OnFocus() {
    oxa::cProgressBarSysCtrl* progress = nullptr;
    oxa::cCtrl* label = nullptr;
    cGUI* gui = Gui();
    if (gui && gui->HasWindow(WindowName())) {
        oxa::cWindow* window = gui->FindWindow(WindowName());
        // A "progress" of another class is no bar: it is left alone.
        progress = dynamic_cast<oxa::cProgressBarSysCtrl*>(
            oxa::CtrlAt(window, oxa::IndexOfCtrl(window, cString(u"progress"))));
        label = oxa::CtrlAt(window, oxa::IndexOfCtrl(window, cString(u"label")));
        gui->ShowWindow(WindowName());
    }
    // Runs even when the window is missing: both controls are then null, and the queue works
    // without display at its faster pace.
    m_queue.Restart(progress, label);
    luafile(cPath(cString(u"{StaticPath}\\conf\\loading.lua")), u"cLoadingWidget::OnFocus");
}

void cLoadingWidget::OnUnfocus() {
    cGUI* gui = Gui();
    if (!gui || !gui->HasWindow(WindowName()))
        return;
    oxa::cWindow* window = gui->FindWindow(WindowName());
    // Sent straight to the window's function instead of through the GUI's CloseWindow.
    if (window && window->GetWindowFunction())
        window->GetWindowFunction()->OnEvent(window, evClose, 0, 0);
}

void cLoadingWidget::Render() {
    ClearToBackColor(m_owner);
    if (cRender* render = GetRender())
        render->SetColor(1, 1, 1, 1);
    if (cGUI* gui = Gui())
        gui->Draw();
}

void cLoadingWidget::Update(float) {
    // True once per run, so the owner is told once after each OnFocus; with nothing queued that
    // happens on the first update.
    if (m_queue.Step())
        m_owner.OnEndLoading();
}
