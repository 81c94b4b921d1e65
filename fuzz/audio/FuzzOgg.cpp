// Arbitrary bytes as a sample and as a stream of the audio stand-in, each played (looping) for
// a few mixed blocks. The stream gets its own heap copy, so reads past the caller's block show.
// A custom mutator re-seals the checksum of every Ogg page after mutating, or nearly every
// mutant would be dropped by the page check before the decoder saw it.

#include <bass.h>
#include <bass_test.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void MixSome(DWORD channel, int blocks) {
    static float out[2 * 1024];
    BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(channel, FALSE);
    for (int i = 0; i < blocks; ++i) {
        BASS_TestMix(out, 1024);
    }
    // A fade to a stop and a restart from the beginning.
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, -1.0f, 10);
    BASS_TestMix(out, 1024);
    BASS_ChannelPlay(channel, TRUE);
    BASS_TestMix(out, 1024);
}

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, initial value 0.
uint32_t PageCrc(const uint8_t* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) {
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xffu];
    }
    return crc;
}

// Rewrites the checksum of every whole page found in the bytes.
void SealPages(uint8_t* data, size_t size) {
    for (size_t at = 0; at + 27 <= size; ++at) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            continue;
        }
        const size_t segments = data[at + 26];
        if (at + 27 + segments > size) {
            return;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += data[at + 27 + i];
        }
        const size_t length = 27 + segments + body;
        if (at + length > size) {
            return;
        }
        std::memset(data + at + 22, 0, 4);
        const uint32_t crc = PageCrc(data + at, length);
        for (int i = 0; i < 4; ++i) {
            data[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        }
        at += length - 1;
    }
}

} // namespace

// libvorbisfile 1.3.7 loses a few bytes of its serial-number lists on some of its own error
// paths; those are its leaks, not ours, and would otherwise stop every run that finds one.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisfile.so\n";
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/) {
    const size_t n = LLVMFuzzerMutate(data, size, maxSize);
    SealPages(data, n);
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        BASS_TestForceNoDevice(TRUE);
        return BASS_Init(0, 44100, 0, nullptr, nullptr) != 0;
    }();
    if (!ready || size == 0 || size > (1u << 20)) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memcpy(block.get(), data, size);

    HSAMPLE sample = BASS_SampleLoad(TRUE, block.get(), 0, static_cast<DWORD>(size), 2, BASS_SAMPLE_OVER_POS);
    if (sample != 0) {
        MixSome(BASS_SampleGetChannel(sample, FALSE), 3);
        BASS_SampleFree(sample);
    }
    HSTREAM stream = BASS_StreamCreateFile(TRUE, block.get(), 0, size, BASS_STREAM_PRESCAN);
    if (stream != 0) {
        MixSome(stream, 6);
        BASS_StreamFree(stream);
    }
    return 0;
}
