// The audio stand-in's mixer against its decode floor: 32 playing channels (16 looping samples
// and 16 streams, at 22.05 and 44.1 kHz) mixed for 10 s of output, against decoding the same
// streams' OGG data with vorbisfile alone. The goal is at most 25 % over the floor.

#include "tests/compat/audio/OggFixture.h"

#include <bass.h>
#include <bass_test.h>

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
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

void BM_DecodeFloor(benchmark::State& state) {
    const Data& data = GetData();
    const ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& bytes : data.streams) {
            Memory m{&bytes, 0};
            OggVorbis_File vf;
            if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) != 0) {
                state.SkipWithError("open failed");
                return;
            }
            float** pcm = nullptr;
            int link = 0;
            long got;
            while ((got = ov_read_float(&vf, &pcm, 4096, &link)) > 0) {
                sum += pcm[0][0];
            }
            ov_clear(&vf);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["audio_s"] = kSeconds;
}

void BM_Mix32Channels(benchmark::State& state) {
    const Data& data = GetData();
    BASS_TestForceNoDevice(TRUE);
    if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        state.PauseTiming();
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
        for (DWORD ch : channels) {
            BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.9f);
            BASS_ChannelPlay(ch, FALSE);
        }
        state.ResumeTiming();
        for (int done = 0; done < kOutputRate * kSeconds; done += kBlock) {
            BASS_TestMix(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
        state.PauseTiming();
        for (size_t i = 0; i < 16; ++i) {
            BASS_StreamFree(channels[2 * i]);
            BASS_SampleFree(samples[i]);
        }
        state.ResumeTiming();
    }
    BASS_Free();
    BASS_TestForceNoDevice(FALSE);
    state.counters["audio_s"] = kSeconds;
}

// Repeated and judged by the fastest repetition: the machine is shared, and other work only
// ever makes a run slower.
BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);

// Keeps each benchmark's least CPU time per iteration, in seconds, for the ratio at the end.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                const std::string name = r.run_name.function_name;
                const double seconds = r.cpu_accumulated_time / static_cast<double>(r.iterations);
                if (cpu.count(name) == 0 || seconds < cpu[name]) {
                    cpu[name] = seconds;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

} // namespace

int main(int argc, char** argv) {
    GetData(); // encode the fixtures before anything is timed
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    double floor = 0.0;
    double mix = 0.0;
    for (const auto& [name, seconds] : recorder.cpu) {
        if (name == "BM_DecodeFloor") {
            floor = seconds;
        } else if (name == "BM_Mix32Channels") {
            mix = seconds;
        }
    }
    if (floor > 0.0 && mix > 0.0) {
        std::printf("mixing 32 channels: %.2f ms CPU per second of audio (%.2f %% of one core)\n",
                    1000.0 * mix / kSeconds, 100.0 * mix / kSeconds);
        std::printf("decode floor (vorbisfile alone, 16 streams): %.2f ms CPU per second of audio\n",
                    1000.0 * floor / kSeconds);
        std::printf("ratio mix / floor: %.3f (goal: at most 1.25)\n", mix / floor);
    }
    benchmark::Shutdown();
    return 0;
}
