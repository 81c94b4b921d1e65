/*
 * Plays sound effects on channels taken from the manager's loaded samples. The constructor turns a
 * name into a list index and Init turns the index into a channel, which the other operations then
 * use directly. While the channel is 0 they leave the library alone, and those with a result
 * return false.
 */
#include "engine/base/Log.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/Sound_local.h"

#include <bass.h>

namespace oxa {
namespace {

// A channel the library no longer knows fails the query and counts as not looping.
bool Loops(uint32_t channel) {
    BASS_CHANNELINFO info{};
    return BASS_ChannelGetInfo(channel, &info) && (info.flags & BASS_SAMPLE_LOOP) != 0;
}

void AddLoopFlag(uint32_t channel) {
    BASS_CHANNELINFO info{};
    if (BASS_ChannelGetInfo(channel, &info)) {
        BASS_ChannelFlags(channel, info.flags | BASS_SAMPLE_LOOP, 0xffffffffu);
    }
}

} // namespace

cSound::cSound(const cString& name) {
    cSoundManager* manager = GetSoundManager();
    const int32_t index = manager != nullptr ? manager->FindSample(name) : 0;
    if (index != 0) {
        Init(index);
    } else if (!(name == u"unnamed")) {
        // Every control makes its own "click": one line per missing name is enough.
        LogOnce(eLogColor::Warning, u"cSound", name, u"constructor: sound buffer not found '%s'", name);
    }
}

cSound::~cSound() {
    // A one-shot plays to its end; only a loop would go on for ever without its owner.
    if (m_channel != 0 && Loops(m_channel)) {
        BASS_ChannelStop(m_channel);
    }
}

void cSound::Init(int32_t index) {
    cSoundManager* manager = GetSoundManager();
    // Index 0 is the placeholder, so it is refused like an index past the end; the channel already
    // held then stays in use.
    if (manager == nullptr || index <= 0 || static_cast<size_t>(index) >= manager->GetSamples().size()) {
        return;
    }
    const cSoundManager::cSoundBuffer* buffer = manager->GetSamples()[static_cast<size_t>(index)];
    if (buffer == nullptr) {
        return;
    }
    // The channel given up would otherwise loop with nobody left to stop it.
    if (m_channel != 0 && Loops(m_channel)) {
        BASS_ChannelStop(m_channel);
    }
    // Stored before the channel is requested, so that Play can log the index even when no channel
    // was obtained.
    m_sampleIndex = index;
    // FALSE lets the library reuse a channel of this sample once its playback limit is reached.
    m_channel = BASS_SampleGetChannel(buffer->m_handle, FALSE);
    if (m_channel == 0) {
        Log(eLogColor::Warning, u"cSound", u"Init: BASS_SampleGetChannel '%s'", buffer->m_name);
    }
}

bool cSound::Play() {
    if (m_channel == 0) {
        if (m_invalidReported == 0) {
            Log(eLogColor::Warning, u"cSound", u"Play: invalid sound (id = %i)", m_sampleIndex);
            m_invalidReported = 1;
        }
        return false;
    }
    return BASS_ChannelPlay(m_channel, FALSE) == 1;
}

bool cSound::Pause() {
    return m_channel != 0 && BASS_ChannelPause(m_channel) != 0;
}

bool cSound::IsPlaying() const {
    return m_channel != 0 && BASS_ChannelIsActive(m_channel) == BASS_ACTIVE_PLAYING;
}

bool cSound::FadeIn(float seconds) {
    if (m_channel == 0) {
        return false;
    }
    cSoundManager* manager = GetSoundManager();
    const float target = manager != nullptr ? manager->GetVolume(cSoundManager::KIND_EFFECTS) : 0.0f;
    // The slide starts from the current volume, so that has to be 0 first; FadeIn(0.25f) then
    // takes 250 ms to reach the effects volume.
    BASS_ChannelSetAttribute(m_channel, BASS_ATTRIB_VOL, 0.0f);
    return BASS_ChannelSlideAttribute(m_channel, BASS_ATTRIB_VOL, target, SecondsToMilliseconds(seconds)) ==
           1;
}

void cSound::SetLoop() {
    if (m_channel != 0) {
        AddLoopFlag(m_channel);
    }
}

} // namespace oxa
