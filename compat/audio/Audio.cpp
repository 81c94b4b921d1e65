// The audio library's calls over the state of Audio_local.h.

#include "compat/audio/Audio_local.h"

#include <bass_test.h>

#include <SDL.h>

#include <cmath>

namespace qm_audio {

// Drives sound output by keeping samples, streams and their channels in one shared state that the
// mixer reads. BASS_Init opens an SDL device, or none in manual mode, and until then the loading
// and playback calls fail. Loading registers a Sample or Stream under a handle, and the channel
// calls look a handle up and change the Channel's fields. They produce no sound themselves:
// DeviceCallback, or BASS_TestMix in manual mode, has MixLocked turn those fields into output.
// Both sides take State::lock, so it is not held while decoding at load or during SDL device
// calls.
State& GetState() {
    static State state;
    return state;
}

// The counter may wrap, so 0 and handles still in use are skipped. Streams need no check of their
// own, since each is also listed in channels under the same handle.
DWORD NewHandle(State& s) {
    for (;;) {
        DWORD h = s.nextHandle++;
        if (h != 0 && s.channels.count(h) == 0 && s.samples.count(h) == 0) {
            return h;
        }
    }
}

namespace {

constexpr DWORD kFail = static_cast<DWORD>(-1);
constexpr uint32_t kDeviceFrames = 1024;

// Runs on SDL's audio thread. SDL gives len in bytes and a stereo float frame takes 8, so 8192
// bytes ask for 1024 frames.
void DeviceCallback(void* userdata, Uint8* stream, int len) {
    auto* s = static_cast<State*>(userdata);
    std::lock_guard<std::mutex> guard(s->lock);
    MixLocked(*s, reinterpret_cast<float*>(stream), static_cast<uint32_t>(len) / (2 * sizeof(float)));
}

// Guarded by State::lock, like the state itself.
bool g_forceNoDevice = false;

bool DummyDriverAsked() {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    return driver != nullptr && SDL_strcasecmp(driver, "dummy") == 0;
}

// The pointer is borrowed from the owning sample or stream, so it may be used only while the
// caller still holds the lock.
Channel* FindChannel(State& s, DWORD handle) {
    if (!s.initialised) {
        return nullptr;
    }
    auto it = s.channels.find(handle);
    return it == s.channels.end() ? nullptr : it->second;
}

// Empties the index of raw pointers before the maps that own the channels. nextHandle is left
// alone, so handles given out before do not at once name new objects.
void ClearAll(State& s) {
    s.channels.clear();
    s.streams.clear();
    s.samples.clear();
}

} // namespace
} // namespace qm_audio

using namespace qm_audio;

// Only kOutputRate is accepted, because the mixer computes its resampling steps and slide lengths
// for that rate.
BOOL BASS_Init(int device, DWORD freq, DWORD /*flags*/, HWND /*win*/, const void* /*dsguid*/) {
    State& s = GetState();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.initialised || freq != kOutputRate || device < -1) {
            return FALSE;
        }
    }
    bool manual;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        manual = device == BASS_DEVICE_NOSOUND || g_forceNoDevice || DummyDriverAsked();
    }
    SDL_AudioDeviceID id = 0;
    if (!manual) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return FALSE;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kOutputRate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = DeviceCallback;
        want.userdata = &s;
        SDL_AudioSpec have{};
        // The last argument allows no changes to the format, so SDL converts where the hardware
        // differs and the callback can rely on stereo floats at 44.1 kHz.
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            // Balances the SDL_InitSubSystem above, as SDL counts these calls.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return FALSE;
        }
    }
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // SDL opens a device paused, so the state is complete before the first callback can run.
        s.initialised = true;
        s.manual = manual;
        s.paused = false;
        s.device = id;
    }
    if (id != 0) {
        // The output runs from here on; BASS_Pause only silences it, so that no SDL call
        // that waits for the callback is ever made while the callback waits for our lock.
        SDL_PauseAudioDevice(id, 0);
    }
    return TRUE;
}

BOOL BASS_Free() {
    State& s = GetState();
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.initialised) {
            return FALSE;
        }
        s.initialised = false;
        ClearAll(s);
        // The id is taken out under the lock but closed after its release: closing waits for a
        // running callback, which may itself be waiting for this lock.
        id = s.device;
        s.device = 0;
    }
    // In manual mode the id is 0 and SDL's audio was not started, so there is nothing to shut
    // down.
    if (id != 0) {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return TRUE;
}

BOOL BASS_Start() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return FALSE;
    }
    s.paused = false;
    return TRUE;
}

BOOL BASS_Pause() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return FALSE;
    }
    // MixLocked then writes silence and returns before it reaches the channels, so positions and
    // slides stand still until BASS_Start.
    s.paused = true;
    return TRUE;
}

// The global volumes are the library's settings, not the device's: they are kept whether or not
// a device is open (before BASS_Init, after a failed one, across BASS_Free), so what the game
// sets it reads back, and a start without sound does not lose the player's volumes.
DWORD BASS_SetConfig(DWORD option, DWORD value) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // The mixer divides by 10000, so 10000 is full volume and 2500 a gain of 0.25.
    if (value > 10000) {
        return kFail;
    }
    switch (option) {
        case BASS_CONFIG_GVOL_SAMPLE:
            s.gvolSample = value;
            return value;
        case BASS_CONFIG_GVOL_STREAM:
            s.gvolStream = value;
            return value;
        case BASS_CONFIG_GVOL_MUSIC:
            s.gvolMusic = value;
            return value;
        default:
            return kFail;
    }
}

// kFail cannot be mistaken for a volume, since stored values stay within 10000.
DWORD BASS_GetConfig(DWORD option) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    switch (option) {
        case BASS_CONFIG_GVOL_SAMPLE:
            return s.gvolSample;
        case BASS_CONFIG_GVOL_STREAM:
            return s.gvolStream;
        case BASS_CONFIG_GVOL_MUSIC:
            return s.gvolMusic;
        default:
            return kFail;
    }
}

// The sample keeps its own decoded copy, so the caller's bytes are needed only until this returns.
HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags) {
    if (!mem || file == nullptr || length == 0 || max < 1 || max > 65535) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(GetState().lock);
        if (!GetState().initialised) {
            return 0;
        }
    }
    // Decoding takes a while; the mixer must not wait for it.
    auto smp = std::make_unique<Sample>();
    {
        OggDecoder decoder;
        const unsigned char* bytes = static_cast<const unsigned char*>(file) + offset;
        if (!decoder.Open(bytes, length)) {
            return 0;
        }
        smp->rate = decoder.rate;
        smp->channelsInData = decoder.channels;
        const size_t chans = decoder.channels;
        for (;;) {
            const float* left = nullptr;
            const float* right = nullptr;
            const uint32_t got = decoder.ReadInPlace(left, right, 4096);
            // A decode error also reads as 0 frames, so data that breaks off midway still loads
            // with what was decoded before it.
            if (got == 0) {
                break;
            }
            // Checked before growing. The limit also keeps the frame count within 32 bits and its
            // 32.32 position within 64.
            if (smp->data.size() / chans + got > kMaxSampleFrames) {
                return 0;
            }
            // Offsets count single values, not frames: 4096 stereo frames add 8192 of them.
            const size_t at = smp->data.size();
            smp->data.resize(at + got * chans);
            ToS16Frames(left, right, got, chans == 2, smp->data.data() + at);
        }
        if (smp->data.empty()) {
            return 0;
        }
        // Growing by blocks can leave spare capacity, which would otherwise stay allocated as long
        // as the sample lives.
        smp->data.shrink_to_fit();
        smp->frames = static_cast<uint32_t>(smp->data.size() / chans);
    }
    smp->max = max;
    smp->flags = flags & (BASS_SAMPLE_LOOP | BASS_SAMPLE_OVER_DIST);

    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Asked again because BASS_Free may have run while the lock was released for decoding.
    if (!s.initialised) {
        return 0;
    }
    DWORD h = NewHandle(s);
    smp->handle = h;
    s.samples.emplace(h, std::move(smp));
    return h;
}

BOOL BASS_SampleFree(HSAMPLE handle) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return FALSE;
    }
    auto it = s.samples.find(handle);
    if (it == s.samples.end()) {
        return FALSE;
    }
    // The index entries must go before the sample, which owns the channels; otherwise the mixer
    // would follow dangling pointers.
    for (auto& c : it->second->channels) {
        s.channels.erase(c->handle);
    }
    s.samples.erase(it);
    return TRUE;
}

// Tries a stopped channel first, then a new one while fewer than max exist, then a takeover. With
// onlynew just the second is tried. The channel comes back stopped, so the caller still has to
// play it.
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return 0;
    }
    auto it = s.samples.find(handle);
    if (it == s.samples.end()) {
        return 0;
    }
    Sample& smp = *it->second;
    const DWORD defaults = smp.flags & BASS_SAMPLE_LOOP;
    if (!onlynew) {
        for (auto& c : smp.channels) {
            // A paused channel does not count as free here, though it can still be taken over
            // below.
            if (c->state == ePlayState::Stopped) {
                ResetChannel(*c, defaults);
                return c->handle;
            }
        }
    }
    if (smp.channels.size() < smp.max) {
        auto c = std::make_unique<Channel>();
        c->handle = NewHandle(s);
        c->sample = &smp;
        ResetChannel(*c, defaults);
        // The raw pointer stays good when smp.channels grows, because the vector moves the
        // unique_ptrs and not the channels.
        s.channels.emplace(c->handle, c.get());
        smp.channels.push_back(std::move(c));
        return smp.channels.back()->handle;
    }
    if (onlynew || (smp.flags & BASS_SAMPLE_OVER_DIST) == 0) {
        return 0;
    }
    // Every channel is busy: the one that has played longest is taken over.
    Channel* oldest = nullptr;
    // With played counts of 44100 and 22050 the first is taken; on a tie the channel created
    // earlier wins.
    for (auto& c : smp.channels) {
        if (oldest == nullptr || c->played > oldest->played) {
            oldest = c.get();
        }
    }
    // The handle does not change, so whoever still holds it from the earlier sound now controls
    // the new one.
    ResetChannel(*oldest, defaults);
    return oldest->handle;
}

// Unlike a sample, a stream decodes while it plays and reads the caller's bytes without owning
// them, so they must stay valid until the stream is freed.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    if (!mem || file == nullptr || length == 0 || length > SIZE_MAX) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(GetState().lock);
        if (!GetState().initialised) {
            return 0;
        }
    }
    auto st = std::make_unique<Stream>();
    st->decoder = std::make_unique<OggDecoder>();
    const unsigned char* bytes = static_cast<const unsigned char*>(file) + offset;
    if (!st->decoder->Open(bytes, static_cast<size_t>(length))) {
        return 0;
    }
    // The channel lives inside the heap-allocated Stream, so both addresses survive the move of
    // the unique_ptr into the map.
    st->channel.stream = st.get();
    ResetChannel(st->channel, flags & BASS_SAMPLE_LOOP);
    // Must follow ResetChannel, which sets the position to 0. A stream starts at index 1, as index
    // 0 is the carry frame.
    StartStream(*st);

    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return 0;
    }
    DWORD h = NewHandle(s);
    st->channel.handle = h;
    s.channels.emplace(h, &st->channel);
    s.streams.emplace(h, std::move(st));
    return h;
}

BOOL BASS_StreamFree(HSTREAM handle) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return FALSE;
    }
    auto it = s.streams.find(handle);
    if (it == s.streams.end()) {
        return FALSE;
    }
    // Removes the index entry first, since erasing the stream destroys the channel it points to.
    s.channels.erase(handle);
    s.streams.erase(it);
    return TRUE;
}

BOOL BASS_MusicFree(HMUSIC /*handle*/) {
    // No module music is ever loaded, so no handle is one.
    return FALSE;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr) {
        return FALSE;
    }
    // Without a restart a paused channel resumes where it was. After BASS_ChannelStop a sample
    // starts over, because StopChannel reset its position, while a stream goes on from where it
    // stopped. Volume and a running slide are kept in each case.
    if (restart || c->ended) {
        c->ended = false;
        c->played = 0;
        if (c->stream != nullptr) {
            RewindStream(*c->stream);
        } else {
            c->pos = 0;
        }
    }
    c->state = ePlayState::Playing;
    return TRUE;
}

BOOL BASS_ChannelPause(DWORD handle) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr || c->state != ePlayState::Playing) {
        return FALSE;
    }
    c->state = ePlayState::Paused;
    return TRUE;
}

BOOL BASS_ChannelStop(DWORD handle) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr) {
        return FALSE;
    }
    StopChannel(*c);
    return TRUE;
}

// An unknown or freed handle reads as stopped, so it cannot be told from a channel that has
// finished.
DWORD BASS_ChannelIsActive(DWORD handle) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr) {
        return BASS_ACTIVE_STOPPED;
    }
    switch (c->state) {
        case ePlayState::Playing:
            return BASS_ACTIVE_PLAYING;
        case ePlayState::Paused:
            return BASS_ACTIVE_PAUSED;
        default:
            return BASS_ACTIVE_STOPPED;
    }
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr || info == nullptr) {
        return FALSE;
    }
    *info = BASS_CHANNELINFO{};
    // A channel has either a stream or a sample set, so the else branch may use sample unchecked.
    if (c->stream != nullptr) {
        info->freq = c->stream->decoder->rate;
        info->chans = c->stream->decoder->channels;
        info->ctype = BASS_CTYPE_STREAM_OGG;
    } else {
        info->freq = c->sample->rate;
        info->chans = c->sample->channelsInData;
        info->ctype = BASS_CTYPE_SAMPLE;
        info->sample = c->sample->handle;
        info->flags = c->sample->flags & BASS_SAMPLE_OVER_DIST;
    }
    // Looping comes from the channel, not the sample, because BASS_ChannelFlags can change it for
    // one channel alone.
    info->flags |= c->flags;
    return TRUE;
}

DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr) {
        return kFail;
    }
    const DWORD changeable = mask & BASS_SAMPLE_LOOP;
    // Bits outside the mask keep their value, and only the loop bit can change. A mask of 0
    // changes nothing and just reads the flags; flags 0 with the loop bit in the mask turns
    // looping off.
    c->flags = (c->flags & ~changeable) | (flags & changeable);
    DWORD result = c->flags;
    if (c->sample != nullptr) {
        result |= c->sample->flags & BASS_SAMPLE_OVER_DIST;
    }
    return result;
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    // Written as a negated comparison so that NaN is refused too. Values above 1 are accepted and
    // amplify.
    if (c == nullptr || attrib != BASS_ATTRIB_VOL || !(value >= 0.0f) || std::isinf(value)) {
        return FALSE;
    }
    c->volume = value;
    // A slide left running would overwrite the new volume at the next mix.
    c->sliding = false;
    return TRUE;
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = FindChannel(s, handle);
    if (c == nullptr || attrib != BASS_ATTRIB_VOL || std::isnan(value) || std::isinf(value)) {
        return FALSE;
    }
    // A target of -1 means fade to silence and then stop; other negative targets are refused.
    const bool stops = value == -1.0f;
    if (value < 0.0f && !stops) {
        return FALSE;
    }
    const float target = stops ? 0.0f : value;
    // Milliseconds to output frames, widened first so that long times do not overflow: 500 ms
    // gives 22050 frames.
    const uint64_t frames = static_cast<uint64_t>(time) * kOutputRate / 1000;
    // Only a time of 0 gets here, as 1 ms is already 44 frames. The change is applied at once,
    // because the mixer divides by slideTotal.
    if (frames == 0) {
        c->sliding = false;
        c->volume = target;
        if (stops) {
            StopChannel(*c);
        }
        return TRUE;
    }
    c->sliding = true;
    c->slideStops = stops;
    // Starting from the current volume lets a new slide replace a running one without a jump. From
    // 1.0 to 0.5 over 22050 frames, the volume is 0.75 after 11025.
    c->slideFrom = c->volume;
    c->slideTo = target;
    c->slideTotal = frames;
    c->slideDone = 0;
    return TRUE;
}

// Needs room for two floats per frame in out. Refused while a device is open, since its callback
// already advances the channels.
BOOL BASS_TestMix(float* out, DWORD frames) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised || !s.manual || out == nullptr) {
        return FALSE;
    }
    MixLocked(s, out, frames);
    return TRUE;
}

BOOL BASS_TestIsManual() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // BASS_Free leaves manual as it was, so initialised has to be tested as well.
    return s.initialised && s.manual;
}

// Takes effect at the next BASS_Init; a device that is already open keeps running.
void BASS_TestForceNoDevice(BOOL on) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    g_forceNoDevice = on != FALSE;
}
