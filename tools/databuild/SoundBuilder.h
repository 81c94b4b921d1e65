#pragma once
// Short synthesised samples: a recipe (.snd) sums a few layers of tones and filtered noise, each
// with its own envelope; the mix is normalised to a peak and encoded as Ogg Vorbis (stereo,
// both channels equal).
//
// Recipe keys:
//   rate HZ              sample rate (default 44100)
//   length SECONDS       total length
//   peak 0..1            the loudest sample after normalising (default 0.8)
//   quality -0.1..1      Vorbis quality (default 0.5)
//   tone WAVE F0 F1 opts sine|triangle|square|saw, gliding exponentially from F0 to F1 Hz
//   noise opts           white noise through a one-pole low-pass (cutoff=HZ) and high-pass (highpass=HZ)
//   notes WAVE opts : N N . N   one tone per note name (C4, F#3, Bb5; "." rests), step=S apart
//                        from start=S, each dur=S long (default: the step)
// Layer options: start=S dur=S amp=A attack=S decay=RATE (per second, exponential) release=S

#include "tools/databuild/Output.h"

#include <filesystem>
#include <string>
#include <vector>

namespace databuild {

// Parses and renders the recipe into mono samples (-1..1). False with "file:line: message".
bool SynthesiseRecipe(const std::string& text, const std::string& name, std::vector<float>& samples,
                      int& rate, float& quality, std::string& error);

// Encodes mono samples as an Ogg Vorbis file with two equal channels. The stream serial is
// derived from `name`, so equal input gives equal bytes.
bool EncodeOggVorbis(const std::vector<float>& samples, int rate, float quality, const std::string& name,
                     std::string& out, std::string& error);

bool BuildSound(const std::filesystem::path& recipe, const std::string& outPath, cOutputTree& out,
                std::string& error);

} // namespace databuild
