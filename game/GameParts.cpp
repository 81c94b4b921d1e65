#include "game/GameParts.h"

#include "game/GameControlFunctions.h"
#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/MenuWF.h"

#include "app/LoadingWidget.h"
#include "app/SplashWidget.h"

void InstallGameParts() {
    cMiddle::SetSplashSceneMaker([](cMiddle& owner) -> oxa::cWidget* { return new cSplashWidget(owner); });
    cMiddle::SetLoadingSceneMaker([](cMiddle& owner) -> oxa::cWidget* { return new cLoadingWidget(owner); });
    cGarden::SetGameControlRegistrar(PublishGameControls);
    GameControlHooks hooks;
    hooks.playSound = PlaySound;
    SetGameControlHooks(hooks);
    InstallMenuWindowFunctions();
}
