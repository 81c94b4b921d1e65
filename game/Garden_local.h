#pragma once
// What the game object's files share: the application core and its GUI, either null before
// the core exists or after it has gone.

#include "engine/core/Game.h"
#include "engine/gui/GUI.h"

inline cGame* Game() {
    return cGame::Get();
}

inline cGUI* Gui() {
    cGame* game = cGame::Get();
    return game ? game->gui.get() : nullptr;
}

// The sound manager's volumes of the effects and the music, 0..1 (nothing without one).
void SetMusicVolumes(float sound, float music);
