/*
 * Connects the game's scenes, controls and window functions to the code that uses them, by handing
 * factories and callbacks to cMiddle, cGarden and the control hooks. The callbacks look up the
 * garden at each call instead of keeping a pointer, so they can be installed before it exists and
 * do nothing or report none while it is missing.
 */
#include "game/GameParts.h"

#include "game/GameControlFunctions.h"
#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/HintWF.h"
#include "game/LevelWF.h"
#include "game/MapWF.h"
#include "game/MenuWF.h"
#include "game/TrainWF.h"

#include "app/LoadingWidget.h"
#include "app/SplashWidget.h"

void InstallGameParts() {
    // The maker returns a raw pointer, so the widget's ownership passes to the caller.
    cMiddle::SetSplashSceneMaker([](cMiddle& owner) -> oxa::cWidget* { return new cSplashWidget(owner); });
    cMiddle::SetLoadingSceneMaker([](cMiddle& owner) -> oxa::cWidget* { return new cLoadingWidget(owner); });
    cGarden::SetGameControlRegistrar(PublishGameControls);
    // A local is enough, because SetGameControlHooks copies the struct.
    GameControlHooks hooks;
    hooks.playSound = PlaySound;
    hooks.emitBurst = [](int32_t count, float spread, uint32_t colour, float x, float y) {
        if (cGarden* garden = cGarden::Get())
            garden->GetParticleSystem().EmitBurst(count, spread, colour, vec2{x, y});
    };
    hooks.pointer = [](float& x, float& y) {
        cGarden* garden = cGarden::Get();
        // Without a garden x and y stay untouched, so the caller must check the answer before
        // using them.
        if (!garden)
            return false;
        const vec2 p = garden->GetMousePos();
        x = p.x;
        y = p.y;
        return true;
    };
    hooks.activeScene = []() -> cObjectSceneLink* {
        cGarden* garden = cGarden::Get();
        return garden ? garden->GetActiveScene() : nullptr;
    };
    SetGameControlHooks(hooks);
    InstallMenuWindowFunctions();
    cGarden::SetWindowFunctionMaker(cString(u"hint"), []() -> std::unique_ptr<oxa::cWindowFunction> {
        return std::make_unique<cHintGDWF>();
    });
    cGarden::SetWindowFunctionMaker(cString(u"level"), []() -> std::unique_ptr<oxa::cWindowFunction> {
        return std::make_unique<cLevelWF>();
    });
    cGarden::SetWindowFunctionMaker(cString(u"start"), []() -> std::unique_ptr<oxa::cWindowFunction> {
        return std::make_unique<cStartWF>();
    });
    cGarden::SetWindowFunctionMaker(cString(u"train"), []() -> std::unique_ptr<oxa::cWindowFunction> {
        return std::make_unique<cTrainWF>();
    });
    InstallMapWindowFunctions();
}
