// The mixer: every playing channel, resampled linearly to 44.1 kHz, times its volume and the
// global volume of its kind, added into one stereo float block. Slides advance by the frames
// mixed, on every channel whatever its state.

#include "compat/audio/Audio_local.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm_audio {
namespace {

constexpr uint64_t kOne = kStreamStart;
constexpr float kFracScale = 1.0f / 4294967296.0f;
// Frames decoded per refill of a stream's buffer.
constexpr uint32_t kStreamChunk = 8192;

uint64_t StepFor(uint32_t rate) {
    return (static_cast<uint64_t>(rate) << 32) / kOutputRate;
}

float Gain(const State& s, const Channel& c) {
    DWORD g = c.stream != nullptr ? s.gvolStream : s.gvolSample;
    return static_cast<float>(g) / 10000.0f;
}

constexpr float kS16Scale = 1.0f / 32768.0f;

#if defined(__SSE2__)
// The low four 16-bit values of x, as floats.
__m128 Widen(__m128i x) {
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
}

// Four 16-bit values or floats from p on, as floats.
__m128 Load4(const int16_t* p) {
    return Widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
__m128 Load4(const float* p) {
    return _mm_loadu_ps(p);
}

void Add4(float* out, __m128 v) {
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), v));
}

// The halfway point from a to b, times g: the scalar loop's arithmetic, four lanes at once.
__m128 HalfwayTimes(__m128 a, __m128 b, __m128 g) {
    return _mm_mul_ps(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(0.5f))), g);
}

// Twice the source rate: pairs of a source frame and the halfway point to the next, added into
// out several pairs at a time (the data as Kernel reads it); answers the pairs done, the rest
// being left to the scalar loop.
template <typename T, int S, bool Mono>
size_t AddHalves(const T* l, const T* r, float* out, size_t pairs, float g) {
    const __m128 vg = _mm_set1_ps(g);
    size_t m = 0;
    if constexpr (S == 2) {
        // Interleaved frames are already in the output's order.
        for (; m + 2 <= pairs; m += 2) {
            const __m128 a = Load4(l + 2 * m);
            const __m128 mid = HalfwayTimes(a, Load4(l + 2 * m + 2), vg);
            const __m128 ag = _mm_mul_ps(a, vg);
            Add4(out + 4 * m, _mm_movelh_ps(ag, mid));
            Add4(out + 4 * m + 4, _mm_movehl_ps(mid, ag));
        }
    } else {
        for (; m + 4 <= pairs; m += 4) {
            const __m128 al = Load4(l + m);
            const __m128 ar = Mono ? al : Load4(r + m);
            const __m128 ml = HalfwayTimes(al, Load4(l + m + 1), vg);
            const __m128 mr = Mono ? ml : HalfwayTimes(ar, Load4(r + m + 1), vg);
            const __m128 agl = _mm_mul_ps(al, vg);
            const __m128 agr = Mono ? agl : _mm_mul_ps(ar, vg);
            float* q = out + 4 * m;
            const __m128 a01 = _mm_unpacklo_ps(agl, agr);
            const __m128 m01 = _mm_unpacklo_ps(ml, mr);
            const __m128 a23 = _mm_unpackhi_ps(agl, agr);
            const __m128 m23 = _mm_unpackhi_ps(ml, mr);
            Add4(q, _mm_movelh_ps(a01, m01));
            Add4(q + 4, _mm_movehl_ps(m01, a01));
            Add4(q + 8, _mm_movelh_ps(a23, m23));
            Add4(q + 12, _mm_movehl_ps(m23, a23));
        }
    }
    return m;
}
#else
template <typename T, int S, bool Mono> size_t AddHalves(const T*, const T*, float*, size_t, float) {
    return 0;
}
#endif

// The inner loop: adds run frames into out, reading frame k's left and right values at
// left[S * k] and right[S * k] (interleaved stereo: right = left + 1, S = 2; mono: right = left,
// S = 1; separate blocks: S = 1), from pos on, stepping by step. Every frame read and its
// successor must lie inside the data. Answers the gain after the run. Ramp false: the gain is
// constant, which frees the loop of its chain.
template <typename T, int S, bool Ramp>
float Kernel(const T* __restrict left, const T* __restrict right, uint64_t& pos, uint64_t step,
             float* __restrict out, uint32_t run, float g, float dg) {
    uint64_t p = pos;
    const size_t n = run;
    if (step == kOne && static_cast<uint32_t>(p) == 0) {
        const size_t i = S * (p >> 32);
        const T* __restrict l = left + i;
        const T* __restrict r = right + i;
        for (size_t j = 0; j < n; ++j) {
            out[2 * j] += static_cast<float>(l[S * j]) * g;
            out[2 * j + 1] += static_cast<float>(r[S * j]) * g;
            if constexpr (Ramp) {
                g += dg;
            }
        }
        pos = p + (static_cast<uint64_t>(run) << 32);
        return g;
    }
    if (!Ramp && step == kOne / 2 && n >= 2) {
        // Twice the source rate (22.05 kHz data): frames alternate between a source frame and
        // the halfway point to the next. The bulk goes through AddHalves: GCC's own vectors of
        // this loop convert and scale mono data twice and shuffle more.
        size_t j = 0;
        if (static_cast<uint32_t>(p) != 0) {
            // Start on a halfway point (the fraction is exactly 0.5).
            const size_t i = S * (p >> 32);
            const float al = static_cast<float>(left[i]);
            const float ar = static_cast<float>(right[i]);
            out[0] += (al + (static_cast<float>(left[i + S]) - al) * 0.5f) * g;
            out[1] += (ar + (static_cast<float>(right[i + S]) - ar) * 0.5f) * g;
            p += step;
            j = 1;
        }
        const size_t i = S * (p >> 32);
        const T* __restrict l = left + i;
        const T* __restrict r = right + i;
        float* __restrict o = out + 2 * j;
        const size_t pairs = (n - j) / 2;
        const size_t done =
            l == r ? AddHalves<T, S, true>(l, r, o, pairs, g) : AddHalves<T, S, false>(l, r, o, pairs, g);
        for (size_t m = done; m < pairs; ++m) {
            const float al = static_cast<float>(l[S * m]);
            const float ar = static_cast<float>(r[S * m]);
            const float bl = static_cast<float>(l[S * m + S]);
            const float br = static_cast<float>(r[S * m + S]);
            // The four outputs are read and written whole: stores of two halves followed by a
            // read of the whole stall the store buffer on every pair.
            float* q = o + 4 * m;
            const float q0 = q[0] + al * g;
            const float q1 = q[1] + ar * g;
            const float q2 = q[2] + (al + (bl - al) * 0.5f) * g;
            const float q3 = q[3] + (ar + (br - ar) * 0.5f) * g;
            q[0] = q0;
            q[1] = q1;
            q[2] = q2;
            q[3] = q3;
        }
        p += static_cast<uint64_t>(pairs) << 32;
        j += 2 * pairs;
        if (j < n) {
            const size_t t = S * (p >> 32);
            out[2 * j] += static_cast<float>(left[t]) * g;
            out[2 * j + 1] += static_cast<float>(right[t]) * g;
            p += step;
        }
        pos = p;
        return g;
    }
    for (size_t j = 0; j < n; ++j) {
        const size_t i = S * (p >> 32);
        const float frac = static_cast<float>(static_cast<uint32_t>(p)) * kFracScale;
        const float al = static_cast<float>(left[i]);
        const float ar = static_cast<float>(right[i]);
        out[2 * j] += (al + (static_cast<float>(left[i + S]) - al) * frac) * g;
        out[2 * j + 1] += (ar + (static_cast<float>(right[i + S]) - ar) * frac) * g;
        if constexpr (Ramp) {
            g += dg;
        }
        p += step;
    }
    pos = p;
    return g;
}

template <typename T, int S>
float RunKernel(const T* left, const T* right, uint64_t& pos, uint64_t step, float* out, uint32_t run,
                float g, float dg) {
    return dg == 0.0f ? Kernel<T, S, false>(left, right, pos, step, out, run, g, dg)
                      : Kernel<T, S, true>(left, right, pos, step, out, run, g, dg);
}

// Adds len frames of a sample channel with C channels in its data, gain g changing by dg per
// frame. Answers the frames mixed; fewer than len when the sample ended.
template <int C> uint32_t RenderSampleOf(Channel& c, float* out, uint32_t len, float g, float dg) {
    const Sample& smp = *c.sample;
    const int16_t* data = smp.data.data();
    const uint64_t frames = smp.frames;
    const uint64_t end = frames << 32;
    const uint64_t step = StepFor(smp.rate);
    const bool loop = (c.flags & BASS_SAMPLE_LOOP) != 0;
    // The 16-bit scale rides on the gain.
    g *= kS16Scale;
    dg *= kS16Scale;
    uint64_t pos = c.pos;
    uint32_t k = 0;
    while (k < len) {
        if (pos >= end) {
            if (!loop) {
                break;
            }
            pos %= end;
        }
        const uint64_t i = pos >> 32;
        // Frames whose successor lies inside the data need no checks.
        uint32_t run = 0;
        if (i + 1 < frames) {
            const uint64_t reach = ((frames - 1) << 32) - pos;
            run = static_cast<uint32_t>(std::min<uint64_t>(len - k, (reach + step - 1) / step));
        }
        if (run == 0) {
            // Last frame: its successor is the first frame when looping, else silence.
            const float frac = static_cast<float>(pos & 0xffffffffu) * kFracScale;
            const int16_t* a = data + C * i;
            const float al = a[0];
            const float ar = a[C - 1];
            const float bl = loop ? data[0] : 0.0f;
            const float br = loop ? data[C - 1] : 0.0f;
            out[2 * k] += (al + (bl - al) * frac) * g;
            out[2 * k + 1] += (ar + (br - ar) * frac) * g;
            g += dg;
            pos += step;
            ++k;
            continue;
        }
        g = RunKernel<int16_t, C>(data, data + C - 1, pos, step, out + 2 * k, run, g, dg);
        k += run;
    }
    c.pos = pos;
    return k;
}

uint32_t RenderSample(Channel& c, float* out, uint32_t len, float g, float dg) {
    return c.sample->channelsInData == 1 ? RenderSampleOf<1>(c, out, len, g, dg)
                                         : RenderSampleOf<2>(c, out, len, g, dg);
}

// The decoder's next block into the stream, looping when the channel loops. False at the end
// of a stream that does not loop (or of one that gives no data at all).
bool NextBlock(Stream& st) {
    Channel& c = st.channel;
    st.frames = 0;
    bool rewound = false;
    for (;;) {
        if (st.atEnd) {
            return false;
        }
        const uint32_t n = st.decoder->ReadInPlace(st.left, st.right, kStreamChunk);
        if (n > 0) {
            st.frames = n;
            return true;
        }
        if ((c.flags & BASS_SAMPLE_LOOP) == 0 || rewound || !st.decoder->Rewind()) {
            st.atEnd = true;
            return false;
        }
        // A second end with nothing decoded since the rewind means empty data.
        rewound = true;
    }
}

// Index 0 of a stream's position is the carry (the frame before the block), index k + 1 the
// block's frame k: see Stream.
uint32_t RenderStream(Stream& st, float* out, uint32_t len, float g, float dg) {
    Channel& c = st.channel;
    const uint64_t step = StepFor(st.decoder->rate);
    uint32_t k = 0;
    while (k < len) {
        const uint64_t i = c.pos >> 32;
        if (i >= st.frames) {
            // The block is passed: its last frame becomes the carry, and the next is decoded
            // (more than one when the source rate skips whole blocks).
            if (st.frames > 0) {
                st.carryLeft = st.left[st.frames - 1];
                st.carryRight = st.right[st.frames - 1];
                c.pos -= static_cast<uint64_t>(st.frames) << 32;
            }
            if (NextBlock(st)) {
                continue;
            }
            // At the end: the last frame fades into silence, then the stream is over.
            if ((c.pos >> 32) != 0) {
                break;
            }
            const float al = st.carryLeft;
            const float ar = st.carryRight;
            float frac = static_cast<float>(c.pos & 0xffffffffu) * kFracScale;
            out[2 * k] += (al - al * frac) * g;
            out[2 * k + 1] += (ar - ar * frac) * g;
            g += dg;
            c.pos += step;
            ++k;
            continue;
        }
        if (i == 0) {
            // Between the carry and the block's first frame.
            const float frac = static_cast<float>(static_cast<uint32_t>(c.pos)) * kFracScale;
            const float al = st.carryLeft;
            const float ar = st.carryRight;
            out[2 * k] += (al + (st.left[0] - al) * frac) * g;
            out[2 * k + 1] += (ar + (st.right[0] - ar) * frac) * g;
            g += dg;
            c.pos += step;
            ++k;
            continue;
        }
        // Inside the block: run while the successor frame stays inside it.
        uint64_t pos = c.pos - kOne;
        const uint64_t reach = ((static_cast<uint64_t>(st.frames) - 1) << 32) - pos;
        const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(len - k, (reach + step - 1) / step));
        g = RunKernel<float, 1>(st.left, st.right, pos, step, out + 2 * k, run, g, dg);
        c.pos = pos + kOne;
        k += run;
    }
    return k;
}

void EndChannel(Channel& c) {
    c.state = ePlayState::Stopped;
    c.ended = true;
    c.pos = 0;
    c.played = 0;
    if (c.stream != nullptr) {
        // The decoder is left at its end: an ended channel's next play rewinds it anyway, so
        // seeking here would only do that work twice, in the audio callback.
        StartStream(*c.stream);
    }
}

// Applies `frames` frames of the channel's slide; the slide's end may stop the channel.
void AdvanceSlide(Channel& c, uint64_t frames) {
    if (!c.sliding) {
        return;
    }
    c.slideDone += frames;
    if (c.slideDone >= c.slideTotal) {
        c.sliding = false;
        c.volume = c.slideTo;
        if (c.slideStops) {
            StopChannel(c);
        }
    } else {
        double t = static_cast<double>(c.slideDone) / static_cast<double>(c.slideTotal);
        c.volume = static_cast<float>(c.slideFrom + (c.slideTo - c.slideFrom) * t);
    }
}

void MixChannel(const State& s, Channel& c, float* out, uint32_t frames) {
    uint32_t done = 0;
    const float global = Gain(s, c);
    while (done < frames && c.state == ePlayState::Playing) {
        uint32_t seg = frames - done;
        float dv = 0.0f;
        if (c.sliding) {
            uint64_t left = c.slideTotal - c.slideDone;
            seg = static_cast<uint32_t>(std::min<uint64_t>(seg, left));
            dv = (c.slideTo - c.slideFrom) / static_cast<float>(c.slideTotal);
        }
        float g = c.volume * global;
        float dg = dv * global;
        uint32_t got = c.stream != nullptr ? RenderStream(*c.stream, out + 2 * done, seg, g, dg)
                                           : RenderSample(c, out + 2 * done, seg, g, dg);
        c.played += got;
        AdvanceSlide(c, got);
        done += got;
        if (got < seg) {
            EndChannel(c);
        }
    }
    if (done < frames) {
        AdvanceSlide(c, frames - done);
    }
}

} // namespace

void StopChannel(Channel& c) {
    c.state = ePlayState::Stopped;
    if (c.sample != nullptr) {
        c.pos = 0;
        c.played = 0;
    }
}

void ResetChannel(Channel& c, DWORD flags) {
    c.flags = flags;
    c.volume = 1.0f;
    c.state = ePlayState::Stopped;
    c.ended = false;
    c.pos = 0;
    c.played = 0;
    c.sliding = false;
    c.slideStops = false;
}

void RewindStream(Stream& st) {
    StartStream(st);
    st.atEnd = !st.decoder->Rewind();
}

void StartStream(Stream& st) {
    st.left = st.right = nullptr;
    st.frames = 0;
    st.channel.pos = kStreamStart;
}

void MixLocked(State& s, float* out, uint32_t frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (!s.initialised || s.paused) {
        return;
    }
    for (auto& [handle, c] : s.channels) {
        MixChannel(s, *c, out, frames);
    }
}

} // namespace qm_audio
