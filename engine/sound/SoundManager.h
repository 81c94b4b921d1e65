#pragma once
// The sound layer: the one process-wide sound manager, which owns every loaded sample, stream
// and music track and sets the two global volumes; the sound-effect channel cSound; the music
// track cMusic. Everything runs on the main thread.
//
// The manager is made by CreateSoundManager (application core, after the script host and the
// renderer) and unmade by DestroySoundManager. Each of its four lists starts with the silent
// placeholder "unnamed" (handle 0); an index into a list is the caller's handle on an entry and
// index 0 always means the placeholder. Entries are added while loading and live until
// cSoundManager::Free; nothing removes a single one.
//
// A missing or unloadable sound never stops the program: a silent sound or an invalid track
// answers false from every operation and logs a warning where the operation says so.

#include "engine/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace oxa {

class cMusic;

class cSoundManager {
public:
    // A loaded sample. Construction appends it to the sample list of the current manager
    // (there must be one), which then owns it.
    class cSoundBuffer {
    public:
        cSoundBuffer(const cString& name, uint32_t handle);
        virtual ~cSoundBuffer(); // frees the library sample
        cSoundBuffer(const cSoundBuffer&) = delete;
        cSoundBuffer& operator=(const cSoundBuffer&) = delete;

        uint32_t m_handle;
        cString m_name;
    };

    // Module music. Only the placeholder exists: nothing loads modules.
    class cMusicBuffer {
    public:
        cMusicBuffer(const cString& name, uint32_t handle);
        virtual ~cMusicBuffer();
        cMusicBuffer(const cMusicBuffer&) = delete;
        cMusicBuffer& operator=(const cMusicBuffer&) = delete;

        uint32_t m_handle;
        cString m_name;
    };

    // A stream over the whole sound file in memory. Construction appends it to the stream list
    // of the current manager and takes the block; the destructor frees the stream first and
    // the block after it (the library plays from the block until then).
    class cStreamBuffer {
    public:
        cStreamBuffer(const cString& name, uint32_t handle, std::unique_ptr<uint8_t[]> memory);
        virtual ~cStreamBuffer();
        cStreamBuffer(const cStreamBuffer&) = delete;
        cStreamBuffer& operator=(const cStreamBuffer&) = delete;

        uint32_t m_handle;
        cString m_name;
        std::unique_ptr<uint8_t[]> m_memory;
    };

    enum eKind : int32_t { KIND_EFFECTS = 1, KIND_MUSIC = 2 };

    cSoundManager() = default;
    virtual ~cSoundManager(); // Free, then the lists' storage
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // Makes the four placeholders, then starts the library on device 1 at 44.1 kHz.
    bool Init();
    // Deletes every track and buffer (placeholders included), then stops the library.
    bool Free();

    // The global volume 0..1 (both ends valid) of kind 1 (effects) or 2 (music, which also
    // sets the channel volume of every playing track). A volume outside 0..1, NaN included, is
    // refused with a log line and changes nothing (volumes are never clamped); another kind
    // does nothing.
    void SetVolume(int32_t kind, float volume);
    // The kind's global volume as the library keeps it (ten-thousandths); 0 when it cannot be read.
    float GetVolume(int32_t kind) const;

    // Index of the first entry whose name is exactly this (case-sensitive), 0 when none.
    int32_t FindSample(const cString& name) const;
    int32_t FindStream(const cString& name) const;
    int32_t FindMusic(const cString& name) const;

    const std::vector<cSoundBuffer*>& GetSamples() const { return m_samples; }
    const std::vector<cMusicBuffer*>& GetModules() const { return m_modules; }
    const std::vector<cStreamBuffer*>& GetStreams() const { return m_streams; }
    const std::vector<cMusic*>& GetMusicList() const { return m_music; }
    // Entry [index] of the music list; null outside it.
    cMusic* GetMusic(int32_t index) const;

    // The window procedure: deactivation pauses the whole output (flag set, BASS_Pause),
    // activation resumes it (flag cleared, BASS_Start).
    void SetOutputPaused(bool paused);
    bool IsOutputPaused() const { return m_outputPaused != 0; }

private:
    friend class cMusic; // lifts the output pause around starting a track

    std::vector<cSoundBuffer*> m_samples;
    std::vector<cMusicBuffer*> m_modules;
    std::vector<cStreamBuffer*> m_streams;
    std::vector<cMusic*> m_music;
    uint8_t m_outputPaused = 0;
};

// A sound-effect channel taken from a named sample, owned by whoever makes it (a control, a
// scene, or a local object that lives for one call). Destroying it stops the channel only when
// the channel loops, so a one-shot started through a temporary object plays to its end.
class cSound {
public:
    // "unnamed" gives a silent sound quietly; any other unknown name logs once here.
    explicit cSound(const cString& name);
    virtual ~cSound();
    cSound(const cSound&) = delete;
    cSound& operator=(const cSound&) = delete;

    // Takes a channel of entry [index] of the sample list (from cSoundManager::FindSample);
    // entry 0 changes nothing. A looping channel held before is stopped; any other is left to
    // play out.
    void Init(int32_t index);
    // Starts (or resumes) the channel; the first call on a silent sound logs.
    bool Play();
    bool Pause();
    bool IsPlaying() const;
    // Volume 0 now, then a slide to the effects volume over seconds; call Play after it.
    bool FadeIn(float seconds);
    // Sets the channel's loop flag.
    void SetLoop();

    uint32_t GetChannel() const { return m_channel; }
    int32_t GetSampleIndex() const { return m_sampleIndex; }

private:
    uint32_t m_channel = 0;
    int32_t m_sampleIndex = 0;
    uint8_t m_invalidReported = 0;
};

// A named music track owned by the manager's music list. Several tracks may share one stream
// buffer and then play the same library stream. A track whose stream is not loaded is
// invalid: Play logs on every call, everything else answers false quietly.
class cMusic {
public:
    enum eKind : int32_t { KIND_MODULE = 0, KIND_STREAM = 1 };

    // A stream track found by name in the stream list; appends itself to the music list of the
    // current manager (there must be one), which then owns it.
    explicit cMusic(const cString& name);
    virtual ~cMusic() = default;
    cMusic(const cMusic&) = delete;
    cMusic& operator=(const cMusic&) = delete;

    // The stream's (or module's) library handle; 0 for an invalid track.
    uint32_t GetChannel() const;
    bool IsValid() const;
    // While the output is paused the track is started anyway and is heard on activation.
    bool Play();
    bool Pause();
    bool IsPlaying() const;
    // The channel's own volume (0..1, not range-checked), multiplied by the music volume.
    bool SetVolume(float volume);
    void SetLoop();
    // in: volume 0 now, then a slide to the music volume; out: a slide to silence after which
    // the library stops the track. Over seconds; fading in does not start playback.
    bool Fade(bool in, float seconds);

    const cString& GetName() const { return m_name; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetBufferIndex() const { return m_bufferIndex; }
    int32_t GetStartOrder() const { return m_startOrder; }

private:
    friend class cSoundManager;
    // The placeholder track: kind 0 (module), buffer index 0.
    cMusic(const cString& name, int32_t kind, int32_t bufferIndex);

    cString m_name;
    int32_t m_bufferIndex = 0;
    int32_t m_kind = KIND_STREAM;
    int32_t m_startOrder = 0;
};

// The current manager; null while none exists.
cSoundManager* GetSoundManager();

} // namespace oxa

// Makes the manager and initialises it; false (with a log line) when one exists already or the
// library did not start (the manager then stays, silent).
bool CreateSoundManager();
// Deletes the manager; false (with a log line) when there is none.
bool DestroySoundManager();
