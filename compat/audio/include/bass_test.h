#pragma once
// Test hook of the audio stand-in: lets a test listen to the mixer without a sound card.
// Usable after BASS_Init on device 0 (BASS_DEVICE_NOSOUND), or on any device while
// SDL_AUDIODRIVER=dummy or BASS_TestForceNoDevice is on, when no SDL device is opened; with a
// device open the device's callback does the mixing and these calls fail.
//
// Time in the mixer is mixed output: playback positions, ends of samples and volume slides
// all advance by the frames mixed here, never by wall time, so tests are deterministic.

#include <bass.h>

// Mixes frames frames of 44.1 kHz interleaved stereo (left, right) floats into out,
// replacing its content; full scale is 1.0 (louder mixes are not clipped). While the output
// is paused (BASS_Pause) the frames are silence and no channel advances.
// FALSE (out untouched) when not initialised or a device does the mixing.
BOOL BASS_TestMix(float* out, DWORD frames);

// TRUE while the library is initialised with no device, so BASS_TestMix drives the mixer.
BOOL BASS_TestIsManual();

// While on, BASS_Init opens no device whatever device it is given, so that code which
// initialises the library itself (the sound manager) can be heard by a test. Process-wide;
// takes effect at the next BASS_Init.
void BASS_TestForceNoDevice(BOOL on);
