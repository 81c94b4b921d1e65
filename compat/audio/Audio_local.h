#pragma once
// Internal state of the audio stand-in, shared by its API (Audio.cpp), the OGG readers
// (OggMemory.cpp) and the mixer (Mixer.cpp). Everything here is guarded by State::lock; the
// mixer callback runs on SDL's audio thread and takes the same lock.

#include <bass.h>

#include "compat/audio/S16.h"

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qm_audio {

constexpr uint32_t kOutputRate = 44100;
// Samples are decoded whole at load; longer data is refused (about 12 minutes at 44.1 kHz).
constexpr uint64_t kMaxSampleFrames = uint64_t{1} << 25;
constexpr uint32_t kMinSourceRate = 1;
constexpr uint32_t kMaxSourceRate = 768000;

// Reads the caller's bytes for vorbisfile; never owns them.
struct MemoryReader {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// An open vorbisfile decoder over a MemoryReader. The reader must not move while open, so
// both live in one heap object.
struct OggDecoder {
    MemoryReader reader;
    OggVorbis_File file{};
    bool open = false;
    // Set by the first decode error. libvorbis 1.3.7 leaves half-made codebooks behind when
    // setting up a stream's decoder fails, and the next read or seek that sets it up again
    // divides by zero; so a decoder that has failed is never touched again.
    bool failed = false;
    uint32_t rate = 0;     // of the first logical stream
    uint32_t channels = 0; // of the first logical stream (1 or 2)

    OggDecoder() = default;
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;
    ~OggDecoder();

    // Opens the bytes; false for anything that is not mono or stereo Vorbis with a usable rate.
    bool Open(const void* data, size_t size);
    // Up to maxFrames decoded frames, without a copy: left and right (the left block again for
    // one channel) point into the decoder's own buffer until it is called again. Answers the
    // frames, 0 at the end of the data or after an error (which ends it for good).
    uint32_t ReadInPlace(const float*& left, const float*& right, uint32_t maxFrames);
    // Back to the first frame; false when the data cannot seek or the decoder has failed.
    bool Rewind();
};

enum class ePlayState { Stopped, Playing, Paused };

struct Sample;
struct Stream;

struct Channel {
    DWORD handle = 0;
    Sample* sample = nullptr; // the sample of a sample channel
    Stream* stream = nullptr; // the stream that is this channel
    DWORD flags = 0;
    float volume = 1.0f;
    ePlayState state = ePlayState::Stopped;
    // Played to its end: the next play starts from the beginning.
    bool ended = false;
    // Position in source frames, 32.32 fixed point (samples: from the start of the data;
    // streams: from the start of the stream's decode buffer).
    uint64_t pos = 0;
    // Output frames mixed since the channel was last started from the beginning; the channel
    // with the most is the one taken over.
    uint64_t played = 0;

    bool sliding = false;
    bool slideStops = false; // the slide's target was -1
    float slideFrom = 0.0f;
    float slideTo = 0.0f;
    uint64_t slideTotal = 0; // output frames
    uint64_t slideDone = 0;
};

struct Sample {
    DWORD handle = 0;
    // 16-bit frames in the data's own channel count (1 or 2), interleaved: a quarter of the
    // memory of float stereo for mono effects, which keeps many samples in the caches.
    std::vector<int16_t> data;
    uint32_t frames = 0;
    uint32_t rate = 0;
    uint32_t channelsInData = 0;
    DWORD max = 1;
    DWORD flags = 0;
    std::vector<std::unique_ptr<Channel>> channels;
};

// Where a stream's position starts: index 1, the first frame of the first block (see Stream).
constexpr uint64_t kStreamStart = uint64_t{1} << 32;

// A stream mixes the decoder's latest block where the decoder keeps it (no copy, no
// interleaving pass): valid until the decoder is called again. Its channel's position counts
// from the carry, the block's predecessor frame kept by value (index 0); the block's frame k is
// index k + 1, so a step across blocks finds both frames. A position starts at index 1, and only
// passing a block (which sets the carry) brings it down to index 0.
struct Stream {
    Channel channel;
    std::unique_ptr<OggDecoder> decoder;
    const float* left = nullptr;
    const float* right = nullptr; // the left block again for one channel
    uint32_t frames = 0;          // in the block; 0 before the first and after the end
    float carryLeft = 0.0f;
    float carryRight = 0.0f;
    bool atEnd = false; // the decoder has delivered its last frame
};

struct State {
    std::mutex lock;
    bool initialised = false;
    bool manual = false; // no device: BASS_TestMix drives
    bool paused = false;
    uint32_t device = 0; // SDL_AudioDeviceID
    DWORD gvolSample = 10000;
    DWORD gvolStream = 10000;
    DWORD gvolMusic = 10000;
    DWORD nextHandle = 1;
    std::map<DWORD, std::unique_ptr<Sample>> samples;
    std::map<DWORD, std::unique_ptr<Stream>> streams;
    std::map<DWORD, Channel*> channels; // every sample channel and every stream
};

State& GetState();
// A handle not 0 and not in use; the caller holds the lock.
DWORD NewHandle(State& s);

// Stops a channel: a sample channel goes back to its start, a stream keeps its position.
void StopChannel(Channel& c);
// Resets a channel to its sample's defaults (stopped at the start, volume 1, no slide).
void ResetChannel(Channel& c, DWORD flags);
// Rewinds a stream's decoder and drops its block.
void RewindStream(Stream& st);
// A stream's block and position as at its start (the decoder untouched).
void StartStream(Stream& st);
// Mixes frames stereo frames into out (overwritten). The caller holds the lock.
void MixLocked(State& s, float* out, uint32_t frames);

} // namespace qm_audio
