#pragma once
// Test fixtures for the audio stand-in: tiny OGG Vorbis files made with vorbisenc, and
// measurements of mixed stereo output.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm_test {

// A sine tone of `hz` at `amplitude` (full scale 1), `frames` frames long, in `channels`
// (1 or 2) channels at `rate` Hz, encoded as OGG Vorbis. Empty when encoding fails.
std::vector<unsigned char> MakeOgg(int channels, int rate, int frames, float amplitude = 0.5f,
                                   float hz = 440.0f);

// Decodes OGG bytes with vorbisfile alone: the frames as interleaved floats in the data's own
// channel count. Empty on failure.
std::vector<float> DecodeOgg(const std::vector<unsigned char>& ogg, int& channels, int& rate);

// Root mean square over both channels of interleaved stereo frames.
double Rms(const float* stereo, size_t frames);
// Largest absolute value over both channels.
float Peak(const float* stereo, size_t frames);
// Sign changes of the left channel (ignoring values closer to 0 than 1e-4).
int ZeroCrossings(const float* stereo, size_t frames);

} // namespace qm_test
