#pragma once
// Float samples to the 16 bits a loaded sample keeps: v x 32768 rounded half away from zero,
// 32767 from 32767 up, and -32768 for anything not above -32768 (NaN too).

#include <cstddef>
#include <cstdint>

namespace qm_audio {

int16_t ToS16(float v);

// frames frames into dst, interleaved: left alone (mono), or left and right (stereo). Every
// value as ToS16 makes it.
void ToS16Frames(const float* left, const float* right, size_t frames, bool stereo, int16_t* dst);

} // namespace qm_audio
