// settings.lua bytes through the program's road: the per-user script run as the application core
// runs it (RunUserScript, under the script budget), then the globals read as the shell and the
// game object read them. No crash, no endless run; the volumes are always volumes (0 to 1), and
// the settings written from what was read read back the same.
#include "app/Middle.h"
#include "game/Garden.h"

#include "engine/base/Path.h"
#include "engine/io/DataManager.h"
#include "engine/script/Script.h"

#include "fuzz/support/FuzzFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

struct Settings {
    bool windowed = false;
    float sound = 0.0f;
    float music = 0.0f;
    cString locale;
};

Settings Read(const cPath& file) {
    RunUserScript(file, u"cGame");
    Settings s;
    GetRunWindowed(GetScriptState(), s.windowed);
    s.sound = cMiddle::SettingsVolume("soundVolume");
    s.music = cMiddle::SettingsVolume("musicVolume");
    s.locale = GetCurrentLocale(cString());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::filesystem::create_directories(fuzz::Folder() + "/app/conf");
        SetPathMacro(ePathMacro::App, cString::FromUtf8("Z:" + fuzz::Folder() + "/app"));
        return true;
    }();
    (void)ready;
    // A fresh interpreter per input: one script's globals never reach the next.
    DestroyScript();
    if (!CreateScript())
        return 0;
    const cPath file = fuzz::WriteInput("app/conf/settings.lua", data, size);
    const Settings read = Read(file);
    if (!(read.sound >= 0.0f && read.sound <= 1.0f) || !(read.music >= 0.0f && read.music <= 1.0f))
        __builtin_trap();
    // What the exit writes from it is a script that gives the same settings back.
    cDataManager::WriteTextFile(
        file, cGarden::BuildSettingsText(read.windowed, read.sound, read.music, read.locale));
    DestroyScript();
    if (!CreateScript())
        return 0;
    const Settings again = Read(file);
    if (again.windowed != read.windowed || std::fabs(again.sound - read.sound) > 1e-5f ||
        std::fabs(again.music - read.music) > 1e-5f)
        __builtin_trap();
    DestroyScript();
    return 0;
}
