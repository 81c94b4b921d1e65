// The data manager's sound loaders: a whole sound file read into memory and handed to the
// audio library, as a sample (the library keeps its own decoded copy) or as a stream (which
// plays from the block, so the block goes to the caller with the handle).

#include "engine/base/Log.h"
#include "engine/io/DataManager.h"
#include "engine/io/DataManager_local.h"
#include "engine/io/File.h"
#include "engine/io/LoadResult.h"

#include <bass.h>

#include <new>

namespace {

// Reads the whole file; 0 with the block, or the loader's code (2 not opened, 3 empty, 4 too
// large to hand over or no memory for it).
int ReadWholeFile(const cPath& path, std::unique_ptr<uint8_t[]>& block, uint32_t& bytes) {
    cFile* file = nullptr;
    cFileGuard guard(file);
    int64_t size = 0;
    if (const int opened = datamanager::OpenWithSize(path, file, 1, size); opened != 0) {
        return opened;
    }
    // The library takes 32-bit lengths; a zip entry's size comes from the archive itself.
    if (static_cast<uint64_t>(size) > 0xffffffffu) {
        return LOAD_FAILED;
    }
    size_t got = 0;
    block = datamanager::ReadBlock(file, static_cast<size_t>(size), got);
    if (!block) {
        return LOAD_FAILED;
    }
    bytes = static_cast<uint32_t>(got);
    cFile::Close(file);
    return 0;
}

void Warn(const char16_t* format, const cPath& path) {
    Log(eLogColor::Warning, u"cDataManager", format, path.GetFull());
}

} // namespace

int cDataManager::ReadSoundBuffer(SampleRecord* record, const cPath& path) {
    if (record == nullptr) {
        return LOAD_FAILED;
    }
    std::unique_ptr<uint8_t[]> block;
    uint32_t bytes = 0;
    const int read = ReadWholeFile(path, block, bytes);
    if (read != 0) {
        return read;
    }
    DWORD max = 1;
    if (record->maxPlaybacks > 19) {
        max = 20;
    } else if (record->maxPlaybacks > 0) {
        max = static_cast<DWORD>(record->maxPlaybacks);
    }
    record->handle = BASS_SampleLoad(TRUE, block.get(), 0, bytes, max, BASS_SAMPLE_OVER_POS);
    if (record->handle == 0) {
        Warn(u"ReadSoundBuffer: BASS_SampleLoad %s", path);
    }
    return record->handle != 0 ? 0 : 4;
}

int cDataManager::ReadStreamBuffer(StreamRecord* record, const cPath& path) {
    if (record == nullptr) {
        return LOAD_FAILED;
    }
    std::unique_ptr<uint8_t[]> block;
    uint32_t bytes = 0;
    const int read = ReadWholeFile(path, block, bytes);
    if (read != 0) {
        return read;
    }
    const HSTREAM handle = BASS_StreamCreateFile(TRUE, block.get(), 0, bytes, BASS_STREAM_PRESCAN);
    if (handle == 0) {
        Warn(u"ReadStreamBuffer: %s", path);
        return LOAD_FAILED;
    }
    record->handle = handle;
    record->memory = std::move(block);
    record->memorySize = bytes;
    return 0;
}
