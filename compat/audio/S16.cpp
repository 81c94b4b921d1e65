#include "compat/audio/S16.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm_audio {

int16_t ToS16(float v) {
    const float scaled = v * 32768.0f;
    if (!(scaled > -32768.0f)) {
        return -32768;
    }
    if (scaled >= 32767.0f) {
        return 32767;
    }
    return static_cast<int16_t>(std::lround(scaled));
}

namespace {

#if defined(__SSE2__)
// ToS16 of four values, as 32-bit integers. minps and maxps answer their second operand when
// either is NaN, so NaN passes both clamps and truncates to INT_MIN, which packing saturates to
// -32768. Inside the clamps truncation is exact, and so is the fraction it leaves.
__m128i FourToS16(__m128 v) {
    const __m128 scaled = _mm_mul_ps(v, _mm_set1_ps(32768.0f));
    const __m128 clamped = _mm_max_ps(_mm_set1_ps(-32768.0f), _mm_min_ps(_mm_set1_ps(32767.0f), scaled));
    const __m128i whole = _mm_cvttps_epi32(clamped);
    const __m128 fraction = _mm_sub_ps(clamped, _mm_cvtepi32_ps(whole));
    // A true comparison is all ones (-1): half or more away from zero steps away from zero.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(fraction, _mm_set1_ps(-0.5f)));
    return _mm_add_epi32(_mm_sub_epi32(whole, up), down);
}
#endif

} // namespace

void ToS16Frames(const float* left, const float* right, size_t frames, bool stereo, int16_t* dst) {
    size_t i = 0;
#if defined(__SSE2__)
    if (stereo) {
        for (; i + 4 <= frames; i += 4) {
            const __m128i l = FourToS16(_mm_loadu_ps(left + i));
            const __m128i r = FourToS16(_mm_loadu_ps(right + i));
            const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), packed);
        }
    } else {
        for (; i + 8 <= frames; i += 8) {
            const __m128i packed =
                _mm_packs_epi32(FourToS16(_mm_loadu_ps(left + i)), FourToS16(_mm_loadu_ps(left + i + 4)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), packed);
        }
    }
#endif
    for (; i < frames; ++i) {
        if (stereo) {
            dst[2 * i] = ToS16(left[i]);
            dst[2 * i + 1] = ToS16(right[i]);
        } else {
            dst[i] = ToS16(left[i]);
        }
    }
}

} // namespace qm_audio
