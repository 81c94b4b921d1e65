#pragma once
// The game's windows built from the data folder at "{StaticPath}" as the program builds them:
// the game's controls and window functions installed, the start-up without its splash and
// loading scenes (which need frames to run), then the windows once more after the loading
// screen's script, which the program runs first and which defines the skin every window script
// builds with.

#include "game/GameParts.h"
#include "game/Garden.h"

#include <gtest/gtest.h>

inline void BuildDataWindows(cGarden& garden) {
    InstallGameParts();
    cMiddle::SetSplashSceneMaker(nullptr);
    cMiddle::SetLoadingSceneMaker(nullptr);
    ASSERT_EQ(garden.InitApplication(), 0);
    ASSERT_NE(
        garden.LoadWindow(cString(u"loading"), cString(u"{StaticPath}\\gui\\game_loading.lua"), nullptr),
        nullptr);
    garden.OnEndLoading();
}
