// The game object's windows: the sixteen game windows it builds at the end of loading, the
// rules by which showing one closes others, and the message box.

#include "game/Garden.h"

#include "game/Garden_local.h"

#include "app/MessageBoxLink.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/gui/Window.h"

#include <windows.h>

#include <map>

namespace {

// The map is a function-local static, built on the first call, so makers can be registered at any
// time, static initialisation included.
std::map<cString, cGarden::WindowFunctionMaker>& WindowMakers() {
    static std::map<cString, cGarden::WindowFunctionMaker> makers;
    return makers;
}

// The sixteen game windows in the order they are built; every script is in "{StaticPath}/gui/".
struct WindowRow {
    // The name is both the window's name and the key of its maker. It need not match the script:
    // "options" is built from options_win.lua.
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

} // namespace

// Takes effect only for windows built afterwards, because BuildWindows looks a maker up while it
// builds the window. A second maker for the same name replaces the first, and null removes it.
void cGarden::SetWindowFunctionMaker(const cString& window, WindowFunctionMaker maker) {
    if (maker == nullptr) {
        WindowMakers().erase(window);
    } else {
        WindowMakers()[window] = maker;
    }
}

void cGarden::BuildWindows() {
    for (const WindowRow& row : kWindows) {
        const cString name(row.name);
        std::unique_ptr<oxa::cWindowFunction> function;
        if (auto it = WindowMakers().find(name); it != WindowMakers().end()) {
            function = it->second();
        }
        // The link is taken while function still owns the object; after the move below the local
        // pointer is empty. messageBox does not own it, and is null when no maker was registered
        // or the made object is no cMessageBoxLink.
        if (name == u"messagebox") {
            messageBox = dynamic_cast<cMessageBoxLink*>(function.get());
        }
        LoadWindow(name, cString(u"{StaticPath}\\gui\\") + row.script, std::move(function));
    }
}

// The name decides what has to close first. Only "options" looks at the mode: with Over it closes
// nothing, with another mode it closes all, while "level" closes all even with Over. Without a GUI
// the mode is still recorded and 1 returned.
int cGarden::ShowWindow(const cString& name, int32_t mode) {
    cGUI* gui = Gui();
    if (name == u"messagebox" || name == u"hint" || name == u"train" ||
        (name == u"options" && mode == static_cast<int32_t>(eWindowMode::Over))) {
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
    // The tag keeps other questions that end with result 0 from quitting the program.
    // PostQuitMessage only queues the quit, so the base class below still hears of the closing.
    if (name == u"messagebox" && messageBox != nullptr && messageBox->GetResult() == 0 &&
        messageBox->GetTag() == u"exit_game") {
        PostQuitMessage(0);
    }
    cMiddle::OnWindowClosed(name);
}

void cGarden::ShowMessageBox(eMessageIcon icon, eMessageButtons buttons, const cString& text,
                             const cString& tag) {
    if (messageBox == nullptr) {
        Log(eLogColor::Warning, u"cGarden", u"No message box for '%s'", text);
        return;
    }
    static const char16_t* const kIcons[] = {u"icon_error", u"icon_info", u"icon_warning", u"icon_question"};
    const auto i = static_cast<int32_t>(icon);
    // An icon outside 0..3 gives an empty image name instead of an index past the table; 3 gives
    // "icon_question".
    const cString image(i >= 0 && i < 4 ? kIcons[i] : u"");
    messageBox->SetText(text, cString());
    messageBox->SetImages(image, image);
    switch (buttons) {
        case eMessageButtons::Ok:
            messageBox->SetButtons(GetLocaleText(cString(u"Ok")), cString());
            break;
        case eMessageButtons::OkCancel:
            messageBox->SetButtons(GetLocaleText(cString(u"Ok")), GetLocaleText(cString(u"Cancel")));
            break;
        case eMessageButtons::YesNo:
            messageBox->SetButtons(GetLocaleText(cString(u"Yes")), GetLocaleText(cString(u"No")));
            break;
        default:
            break;
    }
    messageBox->SetTag(tag);
    // Shown last, when the text, images and tag are already in place.
    ShowWindow(cString(u"messagebox"), eWindowMode::Menu);
}
