// The game object's settings: the two volumes and "settings.lua", which the next start runs.

#include "game/Garden.h"

#include "game/Garden_local.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/io/DataManager.h"
#include "engine/platform/Shell.h"
#include "engine/sound/SoundManager.h"

void SetMusicVolumes(float sound, float music) {
    if (oxa::cSoundManager* sm = oxa::GetSoundManager()) {
        sm->SetVolume(oxa::cSoundManager::KIND_EFFECTS, sound);
        sm->SetVolume(oxa::cSoundManager::KIND_MUSIC, music);
    }
}

cString cGarden::BuildSettingsText(bool windowed, float soundVolume, float musicVolume,
                                   const cString& locale) {
    // The file is run as a script at the next start: the locale goes in only when it is a plain
    // name, so no text of a script or the console can end the string and add code.
    const cString safe = IsSafeLocaleName(locale) ? locale : cString();
    return FormatString(u"runWindowed=%s\nsoundVolume=%f\nmusicVolume=%f\nshowHints=%s\ncurrentLocale='%s'\n",
                        windowed ? u"true" : u"false", soundVolume, musicVolume, u"true", safe);
}

void cGarden::WriteSettings() const {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    const float sound = sm ? sm->GetVolume(oxa::cSoundManager::KIND_EFFECTS) : 0.0f;
    const float music = sm ? sm->GetVolume(oxa::cSoundManager::KIND_MUSIC) : 0.0f;
    cGame* game = Game();
    const cString text =
        BuildSettingsText(!IsFullscreen(), sound, music, game ? game->localeName : cString());
    cDataManager::ReplaceTextFile(cPath(cString(u"{AppPath}\\conf\\settings.lua")), text);
}
