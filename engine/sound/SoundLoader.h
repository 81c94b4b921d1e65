#pragma once
// cSoundLoader: the sound layer's whole-file loaders. A sound file is read into memory through
// the data manager and handed to the audio library, as a sample (the library keeps its own
// decoded copy) or as a stream (which plays from the block, so the block goes to the caller with
// the handle). The data manager's result codes: 0 success, 2 not opened, 3 empty file, 4 no
// record, too large to hand over, or the library refused the data (with a log line).

#include "engine/base/Path.h"

#include <cstdint>
#include <memory>

namespace oxa {

class cSoundLoader {
public:
    // Filled by ReadSoundBuffer: the sample handle comes back; maxPlaybacks goes in (0 counts as
    // 1, anything above 19 as 20).
    struct SampleRecord {
        uint32_t handle = 0;
        int32_t maxPlaybacks = 0;
    };
    // Filled by ReadStreamBuffer: the stream handle and the whole file it plays from. The block
    // must outlive the stream; whoever takes it over frees it after freeing the stream.
    struct StreamRecord {
        uint32_t handle = 0;
        std::unique_ptr<uint8_t[]> memory;
        uint32_t memorySize = 0;
    };

    static int ReadSoundBuffer(SampleRecord* record, const cPath& path);
    static int ReadStreamBuffer(StreamRecord* record, const cPath& path);
};

} // namespace oxa
