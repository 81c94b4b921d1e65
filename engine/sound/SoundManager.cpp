/*
 * Owns the loaded buffers and music tracks, finds them by name, and controls the library's output
 * and global volumes. Buffers and named tracks add themselves to the lists of the manager in
 * g_manager, so CreateSoundManager has to run before anything is loaded. Init puts a placeholder
 * at index 0 of each list, which lets 0 also mean "not found". An index stays good until Free,
 * because entries are only appended before that.
 */
#include "engine/sound/SoundManager.h"

#include "engine/base/Log.h"

#include <bass.h>

namespace oxa {
namespace {

cSoundManager* g_manager = nullptr;
constexpr DWORD kConfigFailed = static_cast<DWORD>(-1);

// With duplicate names the lowest index wins: a list of "unnamed", "click", "click" gives 1 for
// "click". A match on the placeholder and no match both give 0.
template <typename T> int32_t FindByName(const std::vector<T*>& list, const cString& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != nullptr && list[i]->m_name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

// Clearing the list drops the deleted pointers, so a second Free finds nothing to delete again.
template <typename T> void DeleteAll(std::vector<T*>& list) {
    for (T* entry : list) {
        delete entry;
    }
    list.clear();
}

} // namespace

cSoundManager* GetSoundManager() {
    return g_manager;
}

// The list owns the buffer from here on, and its index is the list's size before the append.
// Deleting it anywhere but in Free would leave a dangling pointer in the list.
cSoundManager::cSoundBuffer::cSoundBuffer(const cString& name, uint32_t handle)
    : m_handle(handle), m_name(name) {
    if (g_manager != nullptr) {
        g_manager->m_samples.push_back(this);
    }
}

cSoundManager::cSoundBuffer::~cSoundBuffer() {
    if (m_handle != 0) {
        BASS_SampleFree(m_handle);
    }
}

cSoundManager::cMusicBuffer::cMusicBuffer(const cString& name, uint32_t handle)
    : m_handle(handle), m_name(name) {
    if (g_manager != nullptr) {
        g_manager->m_modules.push_back(this);
    }
}

cSoundManager::cMusicBuffer::~cMusicBuffer() {
    if (m_handle != 0) {
        BASS_MusicFree(m_handle);
    }
}

cSoundManager::cStreamBuffer::cStreamBuffer(const cString& name, uint32_t handle,
                                            std::unique_ptr<uint8_t[]> memory)
    : m_handle(handle), m_name(name), m_memory(std::move(memory)) {
    if (g_manager != nullptr) {
        g_manager->m_streams.push_back(this);
    }
}

cSoundManager::cStreamBuffer::~cStreamBuffer() {
    // The library reads the block until the stream is gone.
    if (m_handle != 0) {
        BASS_StreamFree(m_handle);
    }
    m_memory.reset();
}

cSoundManager::~cSoundManager() {
    Free();
}

bool cSoundManager::Init() {
    // The buffers' constructors append to the current manager's lists.
    cSoundManager* previous = g_manager;
    // Without this the placeholders would land in another manager's lists, or in none, and index 0
    // here would go to the first real entry.
    g_manager = this;
    new cSoundBuffer(cString(u"unnamed"), 0);
    new cMusicBuffer(cString(u"unnamed"), 0);
    new cStreamBuffer(cString(u"unnamed"), 0, nullptr);
    // Unlike the public constructor, this one does not register the track, so it is appended by
    // hand.
    m_music.push_back(new cMusic(cString(u"unnamed"), cMusic::KIND_MODULE, 0));
    g_manager = previous;

    // The placeholders are already in place, so a manager whose library did not start still
    // answers lookups with 0.
    if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) {
        Log(eLogColor::Warning, u"cSoundManager", u"Init: BASS_Init");
        return false;
    }
    m_outputPaused = 0;
    BASS_Start();
    return true;
}

// The buffers must go before BASS_Free, because their destructors hand their handles back to the
// library.
bool cSoundManager::Free() {
    DeleteAll(m_music);
    DeleteAll(m_modules);
    DeleteAll(m_samples);
    DeleteAll(m_streams);
    if (!BASS_Free()) {
        Log(eLogColor::Warning, u"cSoundManager", u"Free: BASS_Free");
        return false;
    }
    return true;
}

void cSoundManager::SetVolume(int32_t kind, float volume) {
    // Written so that NaN is refused too.
    if (!(volume >= 0.0f && volume <= 1.0f)) {
        Log(eLogColor::Warning, u"cSoundManager", u"SetVolume: volume invalid");
        return;
    }
    // Truncated to the library's ten-thousandths, with a twentieth of a step to spare: the
    // settings file keeps a volume with six decimals, themselves truncated (7000 is written as
    // 0.699999), and what is read back must be the step that was written.
    const DWORD n = static_cast<DWORD>(volume * 10000.0f + 0.05f);
    if (kind == KIND_EFFECTS) {
        if (BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, n) == kConfigFailed) {
            Log(eLogColor::Warning, u"cSoundManager",
                u"SetVolume: BASS_SetConfig( BASS_CONFIG_GVOL_SAMPLE )");
        }
    } else if (kind == KIND_MUSIC) {
        // Modules and streams have separate global volumes in the library. Both are given the same
        // step, so GetVolume reads back only the module one.
        bool failed = BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, n) == kConfigFailed;
        if (!failed) {
            failed = BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, n) == kConfigFailed;
        }
        if (failed) {
            Log(eLogColor::Warning, u"cSoundManager", u"SetVolume: BASS_SetConfig( BASS_CONFIG_GVOL_MUSIC )");
        }
        // Starts after the placeholder, whose channel is always 0. Tracks that are not playing
        // keep the channel volume they had.
        for (size_t i = 1; i < m_music.size(); ++i) {
            if (m_music[i] != nullptr && m_music[i]->IsPlaying()) {
                m_music[i]->SetVolume(volume);
            }
        }
    }
}

float cSoundManager::GetVolume(int32_t kind) const {
    const DWORD v = BASS_GetConfig(kind == KIND_EFFECTS ? BASS_CONFIG_GVOL_SAMPLE : BASS_CONFIG_GVOL_MUSIC);
    // A failed read comes back as the largest 32-bit value, which this range check turns into 0; a
    // normal 7000 gives 0.7.
    return v <= 10000 ? static_cast<float>(v) / 10000.0f : 0.0f;
}

int32_t cSoundManager::FindSample(const cString& name) const {
    return FindByName(m_samples, name);
}

int32_t cSoundManager::FindStream(const cString& name) const {
    return FindByName(m_streams, name);
}

// The track's name is private to cMusic, so FindByName cannot be used here; the search rule is the
// same.
int32_t cSoundManager::FindMusic(const cString& name) const {
    for (size_t i = 0; i < m_music.size(); ++i) {
        if (m_music[i] != nullptr && m_music[i]->GetName() == name) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

cMusic* cSoundManager::GetMusic(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_music.size()) {
        return nullptr;
    }
    return m_music[static_cast<size_t>(index)];
}

void cSoundManager::SetOutputPaused(bool paused) {
    // cMusic::Play reads this flag to know that it must lift the pause around starting a track, so
    // it has to change together with the library's state.
    m_outputPaused = paused ? 1 : 0;
    if (paused) {
        BASS_Pause();
    } else {
        BASS_Start();
    }
}

} // namespace oxa

bool CreateSoundManager() {
    if (oxa::g_manager != nullptr) {
        Log(eLogColor::Warning, u"CreateSoundManager", u"Manager already exists");
        return false;
    }
    oxa::g_manager = new oxa::cSoundManager();
    if (oxa::g_manager->Init()) {
        Log(eLogColor::Info, u"CreateSoundManager", u"Ok");
        return true;
    }
    Log(eLogColor::Warning, u"CreateSoundManager", u"Init");
    // The manager stays in g_manager, so another CreateSoundManager is refused until
    // DestroySoundManager has run.
    return false;
}

bool DestroySoundManager() {
    if (oxa::g_manager == nullptr) {
        Log(eLogColor::Warning, u"DestroySoundManager", u"Manager does not exist");
        return false;
    }
    delete oxa::g_manager;
    oxa::g_manager = nullptr;
    Log(eLogColor::Info, u"DestroySoundManager", u"Ok");
    return true;
}
