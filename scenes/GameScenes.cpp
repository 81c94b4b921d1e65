#include "scenes/GameScenes.h"

#include "scenes/AchieveWidget.h"
#include "scenes/ComicsWidget.h"
#include "scenes/LevelWidget.h"
#include "scenes/MapWidget.h"

#include "game/SceneLinks.h"

void InstallGameScenes() {
    // The application core owns each scene from its construction on.
    SetGameSceneMaker([](GameScenes& scenes) {
        scenes.level = new cLevelWidget;
        scenes.map = new cMapWidget;
        scenes.achieve = new cAchieveWidget;
        scenes.comics = new cComicsWidget; // made last, as the game object expects
    });
}
