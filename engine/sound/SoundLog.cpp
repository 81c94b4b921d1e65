/*
 * Passes a sound warning to Log while the log is available and, independently of that, formats it
 * for the tap held in g_tap.
 */
#include "engine/sound/SoundLog.h"

#include "engine/core/Log.h"

namespace oxa {
namespace {
SoundLogTap g_tap = nullptr;
}

void SetSoundLogTap(SoundLogTap tap) {
    g_tap = tap;
}

void SoundLog(const char16_t* colour, const char16_t* sender, const char16_t* format, const FormatArg& a1) {
    if (LogAvailable()) {
        Log(colour, sender, format, a1);
    }
    if (g_tap != nullptr) {
        g_tap(colour, sender, FormatString(format, a1));
    }
}

} // namespace oxa
