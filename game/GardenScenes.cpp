// The game object's scenes: the maker that scenes/ installs, the focused object scene, and
// switching between the scenes by name.

#include "game/Garden.h"

#include "game/Garden_local.h"

#include "engine/gui/Window.h"

namespace {

// OnEndLoading fetches this once to build the scenes, so it must be installed before loading ends.
GameSceneMaker g_sceneMaker = nullptr;

void Focus(const char16_t* scene) {
    if (cGame* game = Game()) {
        game->SetFocus(cString(scene));
    }
}

} // namespace

void SetGameSceneMaker(GameSceneMaker maker) {
    g_sceneMaker = maker;
}

GameSceneMaker GetGameSceneMaker() {
    return g_sceneMaker;
}

// Goes by the focused name, so in the menu it answers the achieve scene, which SwitchScene focuses
// there. The result can also be null when the focused scene's link is not set.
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
    // Leaving the comics closes their window by sending it a close event, before the new scene
    // takes the focus.
    if (origin == u"comics" && gui != nullptr) {
        if (oxa::cWindow* comics = gui->FindWindow(cString(u"comics"))) {
            gui->SendEvent(comics, evClose, 0, 0);
        }
    }
    if (destination == u"level") {
        // The map's chosen level is loaded before the focus moves. Without a map scene the current
        // level stays as it is.
        if (m_scenes.map != nullptr) {
            SelectLevel(m_scenes.map->GetSelectedLevel());
        }
        Focus(u"level");
        ShowWindow(cString(u"start"), eWindowMode::Menu);
    } else if (destination == u"menu") {
        // The menu and the achievements share one scene and one focus name; only this mode and the
        // window shown tell them apart, so both branches must set it.
        if (m_scenes.achieve != nullptr) {
            m_scenes.achieve->SetMenuMode(true);
        }
        Focus(u"achieve");
        ShowWindow(cString(u"main"), eWindowMode::Over);
    } else if (destination == u"achieve") {
        if (m_scenes.achieve != nullptr) {
            m_scenes.achieve->SetMenuMode(false);
        }
        Focus(u"achieve");
        ShowWindow(cString(u"achieve"), eWindowMode::Menu);
    } else if (destination == u"map") {
        Focus(u"map");
        ShowWindow(cString(u"map"), eWindowMode::Menu);
    } else if (destination == u"comics") {
        Focus(u"comics");
        // Must come before ShowWindow, or it would close the comics window just opened.
        CloseAllWindows();
        ShowWindow(cString(u"comics"), eWindowMode::Over);
    }
}
