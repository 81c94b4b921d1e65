/*
 * Starts, pauses, fades and loops named music tracks. A track keeps no library handle, only an
 * index into one of the manager's buffer lists. GetChannel turns that index into a handle for each
 * operation, and a handle of 0 makes the operation give up before it reaches the library. Play
 * also has to work around the manager's output pause.
 */
#include "engine/base/Log.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/Sound_local.h"

#include <bass.h>

namespace oxa {

cMusic::cMusic(const cString& name) : m_name(name), m_kind(KIND_STREAM) {
    cSoundManager* manager = GetSoundManager();
    if (manager != nullptr) {
        // The name is looked up just this once, so the stream must be loaded before its track is
        // made. A missing one gives index 0, and the track is still listed but invalid.
        m_bufferIndex = manager->FindStream(name);
        manager->m_music.push_back(this);
    }
}

cMusic::cMusic(const cString& name, int32_t kind, int32_t bufferIndex)
    : m_name(name), m_bufferIndex(bufferIndex), m_kind(kind) {}

uint32_t cMusic::GetChannel() const {
    const cSoundManager* manager = GetSoundManager();
    if (manager == nullptr || m_bufferIndex <= 0) {
        return 0;
    }
    const size_t i = static_cast<size_t>(m_bufferIndex);
    if (m_kind == KIND_MODULE) {
        const auto& list = manager->GetModules();
        return i < list.size() && list[i] != nullptr ? list[i]->m_handle : 0;
    }
    if (m_kind == KIND_STREAM) {
        const auto& list = manager->GetStreams();
        return i < list.size() && list[i] != nullptr ? list[i]->m_handle : 0;
    }
    return 0;
}

bool cMusic::IsValid() const {
    return GetChannel() != 0;
}

bool cMusic::Play() {
    const uint32_t channel = GetChannel();
    if (channel == 0) {
        Log(eLogColor::Warning, u"cMusic", u"Play: invalid music '%s'", m_name);
        return false;
    }
    // A nonzero channel proves that GetChannel found a manager, so there is no null check.
    cSoundManager* manager = GetSoundManager();
    const bool resumed = manager->IsOutputPaused();
    // The library refuses to start a channel while its output is paused.
    if (resumed) {
        manager->m_outputPaused = 0;
        BASS_Start();
    }
    const bool started = BASS_ChannelPlay(channel, FALSE) != 0;
    if (resumed) {
        // Back to paused whatever happened: the track is heard when the window is active again.
        manager->m_outputPaused = 1;
        BASS_Pause();
    }
    return started;
}

bool cMusic::Pause() {
    const uint32_t channel = GetChannel();
    return channel != 0 && BASS_ChannelPause(channel) != 0;
}

bool cMusic::IsPlaying() const {
    const uint32_t channel = GetChannel();
    return channel != 0 && BASS_ChannelIsActive(channel) == BASS_ACTIVE_PLAYING;
}

bool cMusic::SetVolume(float volume) {
    const uint32_t channel = GetChannel();
    return channel != 0 && BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, volume) != 0;
}

void cMusic::SetLoop() {
    const uint32_t channel = GetChannel();
    BASS_CHANNELINFO info{};
    if (channel != 0 && BASS_ChannelGetInfo(channel, &info)) {
        // The mask of all ones rewrites every changeable flag, so the current flags are passed
        // back together with the loop flag.
        BASS_ChannelFlags(channel, info.flags | BASS_SAMPLE_LOOP, 0xffffffffu);
    }
}

bool cMusic::Fade(bool in, float seconds) {
    const uint32_t channel = GetChannel();
    if (channel == 0) {
        return false;
    }
    float target = -1.0f;
    if (in) {
        // The slide must climb from 0: with a music volume of 0.7, Fade(true, 1.5f) rises from 0
        // to 0.7 in 1500 ms.
        SetVolume(0.0f);
        target = GetSoundManager()->GetVolume(cSoundManager::KIND_MUSIC);
    }
    return BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, target, SecondsToMilliseconds(seconds)) == 1;
}

} // namespace oxa
