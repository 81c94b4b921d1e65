// The audio stand-in's mixer against its decode floor: 32 playing channels (16 looping samples
// and 16 streams, at 22.05 and 44.1 kHz) mixed for 10 s of output, against decoding the same
// streams' OGG data with vorbisfile alone, in alternating rounds of the same run, each side
// timed by the CPU it takes. The goal is at most 10 % over the floor. Beside it the floor as a
// mixer meets it: the streams decoded side by side, and so again reading every decoded value.

#include "tests/compat/audio/OggFixture.h"

#include "bench/support/Rounds.h"

#include <bass.h>
#include <bass_test.h>

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kOutputRate = 44100;
constexpr int kSeconds = 10;
constexpr int kBlock = 1024;

struct Data {
    std::vector<std::vector<unsigned char>> streams; // 16, 10 s each
    std::vector<std::vector<unsigned char>> samples; // 16, 1 s each
};

const Data& GetData() {
    static const Data data = [] {
        Data d;
        for (int i = 0; i < 16; ++i) {
            const int rate = i % 2 == 0 ? 22050 : 44100;
            const float hz = 220.0f + 37.0f * static_cast<float>(i);
            d.streams.push_back(qm_test::MakeOgg(2, rate, rate * kSeconds, 0.05f, hz));
            d.samples.push_back(qm_test::MakeOgg(i % 4 == 0 ? 2 : 1, rate, rate, 0.05f, hz * 1.5f));
        }
        return d;
    }();
    return data;
}

struct Memory {
    const std::vector<unsigned char>* bytes;
    size_t pos;
};

size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    size_t left = (m->bytes->size() - m->pos) / size;
    size_t n = left < count ? left : count;
    std::memcpy(ptr, m->bytes->data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

// CPU seconds of the process since start.
double CpuSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Decodes every stream once with vorbisfile alone: CPU seconds, 0 when a stream cannot open.
double DecodeFloorSeconds() {
    const Data& data = GetData();
    const ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    const std::clock_t start = std::clock();
    double sum = 0.0;
    for (const auto& bytes : data.streams) {
        Memory m{&bytes, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) != 0)
            return 0;
        float** pcm = nullptr;
        int link = 0;
        long got;
        while ((got = ov_read_float(&vf, &pcm, 4096, &link)) > 0)
            sum += pcm[0][0];
        ov_clear(&vf);
    }
    benchmark::DoNotOptimize(sum);
    return CpuSince(start);
}

// The same decode as a mixer must do it: the 16 streams side by side, one block of each in
// turn, so that each decoder's tables meet caches that the other fifteen have filled since;
// readAll also reads every decoded value once, as mixing them must.
double DecodeInTurnSeconds(bool readAll = false) {
    const Data& data = GetData();
    const ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    const std::clock_t start = std::clock();
    std::vector<Memory> memory;
    memory.reserve(data.streams.size());
    std::vector<OggVorbis_File> files(data.streams.size());
    for (size_t i = 0; i < data.streams.size(); ++i) {
        memory.push_back(Memory{&data.streams[i], 0});
        if (ov_open_callbacks(&memory[i], &files[i], nullptr, 0, callbacks) != 0)
            return 0;
    }
    double sum = 0.0;
    for (size_t live = files.size(); live > 0;) {
        live = 0;
        for (OggVorbis_File& vf : files) {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float(&vf, &pcm, 4096, &link);
            if (got > 0) {
                if (readAll) {
                    // Four sums side by side, so that the adds do not wait on each other.
                    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
                    long i = 0;
                    for (; i + 2 <= got; i += 2) {
                        a += pcm[0][i];
                        b += pcm[1][i];
                        c += pcm[0][i + 1];
                        d += pcm[1][i + 1];
                    }
                    for (; i < got; ++i)
                        a += pcm[0][i] + pcm[1][i];
                    sum += (a + b) + (c + d);
                } else {
                    sum += pcm[0][0];
                }
                ++live;
            }
        }
    }
    for (OggVorbis_File& vf : files)
        ov_clear(&vf);
    benchmark::DoNotOptimize(sum);
    return CpuSince(start);
}

// 16 streams and 16 looping sample channels playing, mixed for kSeconds of output: CPU seconds
// of the mixing alone (making and freeing the channels is not counted).
double MixSeconds(double seconds) {
    const Data& data = GetData();
    std::vector<DWORD> channels;
    std::vector<HSAMPLE> samples;
    for (size_t i = 0; i < 16; ++i) {
        const auto& s = data.streams[i];
        channels.push_back(BASS_StreamCreateFile(TRUE, s.data(), 0, s.size(), BASS_STREAM_PRESCAN));
        const auto& b = data.samples[i];
        samples.push_back(
            BASS_SampleLoad(TRUE, b.data(), 0, static_cast<DWORD>(b.size()), 1, BASS_SAMPLE_OVER_POS));
        HCHANNEL ch = BASS_SampleGetChannel(samples.back(), FALSE);
        BASS_ChannelFlags(ch, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        channels.push_back(ch);
    }
    bool ok = true;
    for (DWORD ch : channels)
        ok = BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.9f) && BASS_ChannelPlay(ch, FALSE) && ok;
    std::vector<float> out(kBlock * 2);
    const std::clock_t start = std::clock();
    const int frames = static_cast<int>(kOutputRate * seconds);
    for (int done = 0; done < frames; done += kBlock) {
        BASS_TestMix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = CpuSince(start);
    for (size_t i = 0; i < 16; ++i) {
        BASS_StreamFree(channels[2 * i]);
        BASS_SampleFree(samples[i]);
    }
    return ok ? cpu : 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv); // accepts the common flags; the rounds below are the measure
    PrintLoad("at start");
    GetData(); // encode the fixtures before anything is timed
    BASS_TestForceNoDevice(TRUE);
    if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "BASS_Init failed\n");
        return 1;
    }
    // The short mode mixes one second of each stream, against the decode of all of them: it only
    // shows that both sides run.
    const double seconds = BenchShortMode() ? 1.0 : kSeconds;
    const int rounds = BenchRounds(7);
    std::vector<std::vector<double>> cpu;
    const std::vector<Side> sides = {{"mix", [&] { return MixSeconds(seconds); }},
                                     {"floor", [] { return DecodeFloorSeconds(); }},
                                     {"floor-in-turn", [] { return DecodeInTurnSeconds(); }},
                                     {"floor-in-turn-read", [] { return DecodeInTurnSeconds(true); }}};
    const bool ran = RunRounds(rounds, sides, cpu, 5);
    BASS_Free();
    BASS_TestForceNoDevice(FALSE);
    if (!ran)
        return 1;
    Ratios ratios, inTurn, inTurnRead;
    for (int r = 0; r < rounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf(
            "round %d: mix %.2f ms, decode floor %.2f ms, in turn %.2f ms, in turn reading every value "
            "%.2f ms CPU per second of audio\n",
            r + 1, 1000.0 * cpu[0][i] / seconds, 1000.0 * cpu[1][i] / kSeconds, 1000.0 * cpu[2][i] / kSeconds,
            1000.0 * cpu[3][i] / kSeconds);
        ratios.Add(cpu[0][i] / seconds, cpu[1][i] / kSeconds);
        inTurn.Add(cpu[0][i] / seconds, cpu[2][i] / kSeconds);
        inTurnRead.Add(cpu[0][i] / seconds, cpu[3][i] / kSeconds);
    }
    std::printf("mixing 32 channels: %.2f ms CPU per second of audio (%.2f %% of one core)\n",
                1000.0 * MedianOf(cpu[0]) / seconds, 100.0 * MedianOf(cpu[0]) / seconds);
    PrintRatios("CPU time mix / vorbisfile decode floor", ratios, "<= 1.10");
    PrintRatios("CPU time mix / the floor decoding the streams in turn, as a mixer must", inTurn, "<= 1.10");
    PrintRatios("CPU time mix / the floor decoding in turn and reading every value", inTurnRead, "<= 1.10");
    return 0;
}
