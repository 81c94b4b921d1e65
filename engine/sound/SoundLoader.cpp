#include "engine/sound/SoundLoader.h"

#include "engine/base/Log.h"
#include "engine/io/DataManager.h"
#include "engine/io/LoadResult.h"

#include <bass.h>

namespace oxa {

namespace {

enum class eSoundKind { Sample, Stream };

// The whole file handed to the library as a sample or a stream: 0 with the handle in `handle`
// and the file in `block` (a sample's library has its own copy by then), or the loaders' code.
// The log lines keep the data manager's name, where these loaders began.
int LoadSound(eSoundKind kind, const cPath& path, int32_t maxPlaybacks, uint32_t& handle,
              std::unique_ptr<uint8_t[]>& block, uint32_t& bytes) {
    size_t got = 0;
    // The library takes 32-bit lengths; a zip entry's size comes from the archive itself.
    if (const int read = cDataManager::ReadWholeFile(path, 0xffffffffu, block, got); read != LOAD_OK) {
        return read;
    }
    bytes = static_cast<uint32_t>(got);
    if (kind == eSoundKind::Stream) {
        handle = BASS_StreamCreateFile(TRUE, block.get(), 0, bytes, BASS_STREAM_PRESCAN);
    } else {
        DWORD max = 1;
        if (maxPlaybacks > 19) {
            max = 20;
        } else if (maxPlaybacks > 0) {
            max = static_cast<DWORD>(maxPlaybacks);
        }
        handle = BASS_SampleLoad(TRUE, block.get(), 0, bytes, max, BASS_SAMPLE_OVER_POS);
    }
    if (handle == 0) {
        Log(eLogColor::Warning, u"cDataManager",
            kind == eSoundKind::Stream ? u"ReadStreamBuffer: %s" : u"ReadSoundBuffer: BASS_SampleLoad %s",
            path.GetFull());
        return LOAD_FAILED;
    }
    return LOAD_OK;
}

} // namespace

int cSoundLoader::ReadSoundBuffer(SampleRecord* record, const cPath& path) {
    if (record == nullptr) {
        return LOAD_FAILED;
    }
    std::unique_ptr<uint8_t[]> block;
    uint32_t bytes = 0;
    return LoadSound(eSoundKind::Sample, path, record->maxPlaybacks, record->handle, block, bytes);
}

int cSoundLoader::ReadStreamBuffer(StreamRecord* record, const cPath& path) {
    if (record == nullptr) {
        return LOAD_FAILED;
    }
    std::unique_ptr<uint8_t[]> block;
    uint32_t bytes = 0;
    uint32_t handle = 0;
    const int loaded = LoadSound(eSoundKind::Stream, path, 0, handle, block, bytes);
    if (loaded == LOAD_OK) {
        record->handle = handle;
        record->memory = std::move(block);
        record->memorySize = bytes;
    }
    return loaded;
}

} // namespace oxa
