// vorbisfile over bytes held in memory by someone else.

#include "compat/audio/Audio_local.h"

#include <cstring>

namespace qm_audio {
namespace {

// Lets libvorbisfile decode Ogg data straight from a caller's memory block, handing the samples
// out as floats. The callbacks share one MemoryReader, whose position they keep between 0 and its
// size. Open points that reader at the bytes without copying them, so they must outlive the
// decoding. ReadInPlace and Rewind work only once the stream is open, and refuse after a failure,
// which nothing here clears.
size_t ReadBytes(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0 || count == 0 || r->pos >= r->size) {
        return 0;
    }
    // Whole items only: with 10 bytes left and size 4, two items are copied and the last 2 bytes
    // stay unread.
    size_t items = (r->size - r->pos) / size;
    if (items > count) {
        items = count;
    }
    std::memcpy(ptr, r->data + r->pos, items * size);
    r->pos += items * size;
    return items;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    int64_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<int64_t>(r->pos);
            break;
        case SEEK_END:
            base = static_cast<int64_t>(r->size);
            break;
        default:
            return -1;
    }
    // Both are far below 2^62, so the sum cannot overflow when the offset is sane.
    if (offset > static_cast<ogg_int64_t>(r->size) || offset < -static_cast<ogg_int64_t>(r->size)) {
        return -1;
    }
    int64_t target = base + offset;
    // Landing exactly on the size is allowed, and the next read then returns 0. With size 100 and
    // position 40, SEEK_CUR by -50 gives -10 and is refused.
    if (target < 0 || target > static_cast<int64_t>(r->size)) {
        return -1;
    }
    r->pos = static_cast<size_t>(target);
    return 0;
}

long TellBytes(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->pos);
}

// The null entry is the close callback: ov_clear must leave the caller's bytes alone.
const ov_callbacks kCallbacks = {ReadBytes, SeekBytes, nullptr, TellBytes};

} // namespace

OggDecoder::~OggDecoder() {
    if (open) {
        ov_clear(&file);
    }
}

bool OggDecoder::Open(const void* data, size_t size) {
    reader.data = static_cast<const unsigned char*>(data);
    reader.size = size;
    reader.pos = 0;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, kCallbacks) != 0) {
        return false;
    }
    // Set before the format check, so the destructor still clears a stream refused below.
    open = true;
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 ||
        info->rate < static_cast<long>(kMinSourceRate) || info->rate > static_cast<long>(kMaxSourceRate)) {
        return false;
    }
    rate = static_cast<uint32_t>(info->rate);
    channels = static_cast<uint32_t>(info->channels);
    return true;
}

uint32_t OggDecoder::ReadInPlace(const float*& left, const float*& right, uint32_t maxFrames) {
    if (!open || failed || maxFrames == 0) {
        return 0;
    }
    // A hole (lost packets) is skipped; a run of them is taken as the end of broken data.
    for (int attempt = 0; attempt < 32; ++attempt) {
        float** pcm = nullptr;
        int link = 0;
        long got = ov_read_float(&file, &pcm, static_cast<int>(maxFrames), &link);
        if (got == OV_HOLE) {
            continue;
        }
        if (got < 0) {
            failed = true;
            return 0;
        }
        // End of data leaves failed unset, so Rewind can start over.
        if (got == 0) {
            return 0;
        }
        // Asked again after each read, since chained streams may change channel count between
        // links.
        const vorbis_info* info = ov_info(&file, -1);
        const int chans = info != nullptr ? info->channels : 0;
        if (chans < 1) {
            return 0;
        }
        // These point into libvorbisfile's own buffers and hold only until its next call; mono
        // gives the same pointer twice.
        left = pcm[0];
        right = chans >= 2 ? pcm[1] : pcm[0];
        return static_cast<uint32_t>(got);
    }
    failed = true;
    return 0;
}

bool OggDecoder::Rewind() {
    if (!open || failed) {
        return false;
    }
    if (ov_pcm_seek(&file, 0) != 0) {
        failed = true;
        return false;
    }
    return true;
}

} // namespace qm_audio
