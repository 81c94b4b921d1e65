#include "scenes/GameScenes.h"

#include "scenes/LevelWidget.h"
#include "scenes/MapWidget.h"

#include "game/HintWF.h"
#include "game/SceneLinks.h"

void InstallGameScenes() {
    // The application core owns each scene from its construction on.
    SetGameSceneMaker([](GameScenes& scenes) {
        scenes.level = new cLevelWidget;
        scenes.map = new cMapWidget;
    });
    // The hint reads the world objects it stands beside through these.
    HintObjectAccess access;
    access.pos = [](const cObject* o) { return o->GetPos(); };
    access.bounds = [](const cObject* o) { return o->GetBounds(); };
    access.hint = [](const cObject* o) { return o->GetHint(); };
    SetHintObjectAccess(access);
}
