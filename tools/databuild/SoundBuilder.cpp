/*
 * Turns the text of a sound recipe into Ogg Vorbis bytes and writes them to the output tree.
 * BuildSound runs the chain: the lines are parsed into a list of layers, each layer is added into
 * one mono mix, the mix is scaled to the wanted peak, and the encoder copies it to two equal
 * channels. No sample is computed until the whole recipe has parsed, so a setting such as the rate
 * may stand below the layers it affects. The noise seed is fixed and the stream serial is hashed
 * from a name, which keeps the result repeatable. A step that fails returns false with a message
 * in error and stops the chain.
 */
#include "tools/databuild/SoundBuilder.h"

#include "tools/databuild/Recipe.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace databuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One sound to add to the mix. Zero for attack, decay, release, cutoff or highpass switches that
// part off, and f0 and f1 play no role for noise.
struct Layer {
    Wave wave = Wave::Sine;
    double f0 = 440, f1 = 440;
    double start = 0, dur = 0.1, amp = 0.5, attack = 0.002, decay = 0, release = 0.005;
    double cutoff = 0, highpass = 0;
};

// A layer option's word "key=value", the value a non-negative number; false when it is not one.
bool SplitOption(const std::string& word, std::string& key, float& value) {
    const size_t eq = word.find('=');
    // An empty key, as in "=5", passes here; the callers then refuse it as an unknown option.
    if (eq == std::string::npos || !ParseFloat(word.substr(eq + 1), value) || value < 0) {
        return false;
    }
    key = word.substr(0, eq);
    return true;
}

// The options of every kind of layer: when it sounds and its envelope. False for another key.
bool SetLayerOption(Layer& l, const std::string& key, float value) {
    // The callers test their own keys (step, cutoff, highpass) first and come here with the rest,
    // so false ends up as their "unknown option" message.
    if (key == "start") {
        l.start = value;
    } else if (key == "dur") {
        l.dur = value;
    } else if (key == "amp") {
        l.amp = value;
    } else if (key == "attack") {
        l.attack = value;
    } else if (key == "decay") {
        l.decay = value;
    } else if (key == "release") {
        l.release = value;
    } else {
        return false;
    }
    return true;
}

// Gain from 0 to 1 at t seconds after the layer's start. The attack ramp, the decay and the
// release ramp are multiplied, so they may overlap in a short layer: with dur 0.1, attack 0.08 and
// release 0.05, t = 0.06 gives 0.75 * 0.8 = 0.6.
double Envelope(const Layer& l, double t) {
    // Noise layers are computed over the whole sound and rely on this test to be silent outside
    // their span.
    if (t < 0 || t >= l.dur) {
        return 0;
    }
    double e = l.attack > 0 && t < l.attack ? t / l.attack : 1.0;
    // The fall counts from the end of the attack: decay=10 leaves about 0.37 of the level 0.1 s
    // later.
    if (l.decay > 0 && t > l.attack) {
        e *= std::exp(-l.decay * (t - l.attack));
    }
    const double left = l.dur - t;
    if (l.release > 0 && left < l.release) {
        e *= left / l.release;
    }
    return e;
}

// A small fixed generator: equal recipes give equal samples on every machine.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    double Next() {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence depends on. Other constants
        // would change the samples of every recipe with noise.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so 8 are dropped; the 24 left
        // map to -1 up to just below 1.
        return (state >> 8) / 8388608.0 - 1.0;
    }
};

// "C4", "F#3", "Bb5" (A4 = 440 Hz, equal temperament) -> Hz; 0 for anything else.
double NoteFrequency(const std::string& note) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G')
        return 0;
    int semitone = kSemitone[note[0] - 'A'];
    size_t i = 1;
    // The flat sign is a small 'b', so it cannot be confused with the note B. The semitone may
    // leave 0 to 11: "Cb4" becomes -1 and lands on B3.
    if (note[i] == '#' || note[i] == 'b') {
        semitone += note[i] == '#' ? 1 : -1;
        ++i;
    }
    // Exactly one octave digit must remain. The length is tested first, so "C#" returns before a
    // digit is looked for.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8')
        return 0;
    // MIDI numbering, where A4 is 69: "F#3" gives (3 + 1) * 12 + 6 = 54, which is about 185 Hz.
    const int midi = (note[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Noise is not accepted as a wave name, because it has a line of its own with filter options. On
// failure wave keeps its value.
bool ParseWave(const std::string& w, Wave& wave) {
    if (w == "sine")
        wave = Wave::Sine;
    else if (w == "triangle")
        wave = Wave::Triangle;
    else if (w == "square")
        wave = Wave::Square;
    else if (w == "saw")
        wave = Wave::Saw;
    else
        return false;
    return true;
}

} // namespace

// The lambda only checks lines and collects layers; rendering follows once all have passed. rate
// and quality are set to their defaults at once, even if the call then fails, while samples is
// touched only on success.
bool SynthesiseRecipe(const std::string& text, const std::string& name, std::vector<float>& samples,
                      int& rate, float& quality, std::string& error) {
    rate = 44100;
    quality = 0.5f;
    // Zero marks a missing length, as a given one must be above 0.
    float length = 0, peak = 0.8f;
    std::vector<Layer> layers;
    const bool parsed =
        ParseRecipeLines(SplitRecipe(text), name, error, [&](const RecipeLine& line) -> std::string {
            const std::string& key = line.words[0];
            const size_t n = line.words.size();
            float v = 0;
            // A repeated setting replaces the earlier one, whereas repeated layer lines add up.
            if (key == "rate" || key == "length" || key == "peak" || key == "quality") {
                if (n != 2 || !ParseFloat(line.words[1], v)) {
                    return key + " takes one number";
                }
                if (key == "rate") {
                    if (v < 8000 || v > 96000 || v != std::floor(v)) {
                        return "rate must be a whole 8000 to 96000";
                    }
                    rate = static_cast<int>(v);
                } else if (key == "length") {
                    // The cap also bounds the mix buffer: 30 s at 96000 Hz is 2,880,000 samples.
                    if (v <= 0 || v > 30) {
                        return "length must be above 0 and at most 30 s";
                    }
                    length = v;
                } else if (key == "peak") {
                    if (v <= 0 || v > 1) {
                        return "peak must be above 0 and at most 1";
                    }
                    peak = v;
                } else {
                    if (v < -0.1f || v > 1.0f) {
                        return "quality must be -0.1 to 1";
                    }
                    quality = v;
                }
                return {};
            }
            if (key != "tone" && key != "noise" && key != "notes") {
                return "unknown line '" + key + "'";
            }
            Layer l;
            size_t i = 1;
            if (key == "notes") {
                // notes WAVE options... : NOTE NOTE . NOTE ...  -- one tone per note, each `step`
                // seconds after the one before ("." rests), all with the line's options.
                if (n < 2 || !ParseWave(line.words[1], l.wave)) {
                    return "notes takes a wave first";
                }
                double step = 0.25;
                bool durGiven = false;
                for (i = 2; i < n && line.words[i] != ":"; ++i) {
                    std::string k;
                    float x = 0;
                    if (!SplitOption(line.words[i], k, x)) {
                        return "expected option=non-negative number, found '" + line.words[i] + "'";
                    }
                    // A step of 0 falls through to the unknown option message, so step is above 0
                    // after this loop.
                    if (k == "step" && x > 0) {
                        step = x;
                    } else if (!SetLayerOption(l, k, x)) {
                        return "unknown option '" + k + "'";
                    }
                    // Remembered separately, since the line may ask for the very value that is
                    // dur's default.
                    durGiven = durGiven || k == "dur";
                }
                if (i >= n) {
                    return "notes needs ':' before its notes";
                }
                if (!durGiven) {
                    l.dur = step;
                }
                const double first = l.start;
                for (size_t k = i + 1; k < n; ++k) {
                    if (line.words[k] != ".") {
                        const double f = NoteFrequency(line.words[k]);
                        if (f <= 0) {
                            return "unknown note '" + line.words[k] + "'";
                        }
                        Layer note = l;
                        note.f0 = note.f1 = f;
                        // A rest adds no layer but still uses up its slot: start=1 step=0.5 with
                        // "C4 . E4" puts C4 at 1.0 s and E4 at 2.0 s.
                        note.start = first + static_cast<double>(k - i - 1) * step;
                        layers.push_back(note);
                    }
                }
                return {};
            }
            if (key == "tone") {
                if (n < 4) {
                    return "tone takes a wave and two frequencies";
                }
                if (!ParseWave(line.words[1], l.wave)) {
                    return "unknown wave '" + line.words[1] + "'";
                }
                float f0 = 0, f1 = 0;
                // The glide raises f1 / f0 to a power, so neither may be zero or negative.
                if (!ParseFloat(line.words[2], f0) || !ParseFloat(line.words[3], f1) || f0 <= 0 || f1 <= 0) {
                    return "frequencies must be positive numbers";
                }
                l.f0 = f0;
                l.f1 = f1;
                i = 4;
            } else {
                l.wave = Wave::Noise;
            }
            for (; i < n; ++i) {
                std::string k;
                float x = 0;
                if (!SplitOption(line.words[i], k, x)) {
                    return "expected option=non-negative number, found '" + line.words[i] + "'";
                }
                // On a tone the filter keys fail both tests and are refused as unknown options.
                if (k == "cutoff" && l.wave == Wave::Noise) {
                    l.cutoff = x;
                } else if (k == "highpass" && l.wave == Wave::Noise) {
                    l.highpass = x;
                } else if (!SetLayerOption(l, k, x)) {
                    return "unknown option '" + k + "'";
                }
            }
            layers.push_back(l);
            return {};
        });
    if (!parsed) {
        return false;
    }

    if (length <= 0) {
        error = name + ": a sound needs 'length'";
        return false;
    }
    if (layers.empty()) {
        error = name + ": a sound needs at least one tone or noise";
        return false;
    }
    const size_t count = static_cast<size_t>(std::ceil(length * rate));
    std::vector<double> mix(count, 0.0);
    for (const Layer& l : layers) {
        // Phase, generator and filters restart for each layer, so a layer does not depend on the
        // lines before it. Two noise layers therefore draw the same raw sequence.
        double phase = 0;
        Noise noise;
        double low = 0, lowForHigh = 0;
        const double dt = 1.0 / rate;
        // Coefficient of a one-pole filter: 1000 Hz at rate 44100 gives about 0.133. With no
        // cutoff, 1.0 lets the input through unchanged; with no highpass, 0.0 keeps lowForHigh at
        // zero, so nothing is subtracted.
        const double aLow = l.cutoff > 0 ? 1.0 - std::exp(-2.0 * kPi * l.cutoff * dt) : 1.0;
        const double aHigh = l.highpass > 0 ? 1.0 - std::exp(-2.0 * kPi * l.highpass * dt) : 0.0;
        // A tone sounds only inside its own span; noise filters run from the start.
        size_t first = 0, last = count;
        if (l.wave != Wave::Noise) {
            first = std::min(count, static_cast<size_t>(std::max(0.0, std::floor(l.start * rate))));
            // The spare sample allows for rounding; Envelope sets the exact end.
            last = std::min(count, static_cast<size_t>(std::ceil((l.start + l.dur) * rate)) + 1);
        }
        for (size_t s = first; s < last; ++s) {
            const double t = s * dt - l.start;
            const double env = Envelope(l, t);
            if (l.wave == Wave::Noise) {
                // Runs even where the envelope is 0, so the filters have settled by the time the
                // layer is heard.
                low += aLow * (noise.Next() - low);
                lowForHigh += aHigh * (low - lowForHigh);
                mix[s] += l.amp * env * (low - lowForHigh);
                continue;
            }
            if (env <= 0) {
                continue;
            }
            const double k = l.dur > 0 ? std::clamp(t / l.dur, 0.0, 1.0) : 0.0;
            // Equal times give equal pitch ratios: from 220 to 880 Hz the midpoint is 440.
            const double f = l.f0 * std::pow(l.f1 / l.f0, k);
            // Phase counts cycles and is summed step by step, because f * t would give the wrong
            // pitch while f glides. The wave shapes below need it wrapped to 0..1.
            phase += f * dt;
            phase -= std::floor(phase);
            double w = 0;
            switch (l.wave) {
                case Wave::Sine:
                    w = std::sin(2.0 * kPi * phase);
                    break;
                case Wave::Triangle:
                    w = 1.0 - 4.0 * std::fabs(phase - 0.5);
                    break;
                case Wave::Square:
                    // Square and saw reach 0.7 where sine and triangle reach 1, before amp is
                    // applied.
                    w = phase < 0.5 ? 0.7 : -0.7;
                    break;
                case Wave::Saw:
                    w = (2.0 * phase - 1.0) * 0.7;
                    break;
                case Wave::Noise:
                    break;
            }
            mix[s] += l.amp * env * w;
        }
    }
    double maxAbs = 0;
    for (double m : mix) {
        maxAbs = std::max(maxAbs, std::fabs(m));
    }
    // Reached with amp=0, or when the layers start after the end; it also guards the division
    // below.
    if (maxAbs < 1e-9) {
        error = name + ": the sound is silent";
        return false;
    }
    samples.resize(count);
    for (size_t s = 0; s < count; ++s) {
        // Only the ratios between amps matter: a lone tone sounds the same at amp=0.1 and amp=0.9.
        samples[s] = static_cast<float>(mix[s] / maxAbs * peak);
    }
    return true;
}

bool EncodeOggVorbis(const std::vector<float>& samples, int rate, float quality, const std::string& name,
                     std::string& out, std::string& error) {
    out.clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        error = name + ": the Vorbis encoder refuses rate " + std::to_string(rate);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    // FNV-1a hash of the name. The cast to unsigned char gives the same serial whether or not
    // plain char is signed.
    uint32_t serial = 2166136261u;
    for (char c : name) {
        serial = (serial ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial & 0x7FFFFFFF));
    ogg_packet header, headerComm, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    // libogg owns the page memory and may reuse it on the next call, so the bytes are copied at
    // once.
    auto appendPage = [&]() {
        out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    };
    // Flushing forces out a page that is not full, since Vorbis audio must begin on a fresh page
    // after the three headers.
    while (ogg_stream_flush(&os, &og) != 0) {
        appendPage();
    }
    constexpr size_t kChunk = 1024;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min(kChunk, samples.size() - pos);
        if (n == 0) {
            // Writing zero samples tells the encoder that the input has ended. 2500 samples go in
            // as 1024, 1024, 452 and then this.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buf[0][i] = samples[pos + i];
                buf[1][i] = samples[pos + i];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is asked for here, because the bitrate manager hands them out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    appendPage();
                    if (ogg_page_eos(&og)) {
                        eos = true;
                    }
                }
            }
        }
        // Ends the loop after the last input even if no page was marked as the end of the stream.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) {
                appendPage();
            }
            eos = true;
        }
    }
    // The info goes last, because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

bool BuildSound(const std::filesystem::path& recipe, const std::string& outPath, cOutputTree& out,
                std::string& error) {
    std::string text;
    if (!ReadWholeFile(recipe, text)) {
        error = "cannot read " + recipe.string();
        return false;
    }
    std::vector<float> samples;
    int rate = 0;
    float quality = 0;
    if (!SynthesiseRecipe(text, recipe.string(), samples, rate, quality, error)) {
        return false;
    }
    std::string ogg;
    // The serial depends on the output's bare file name: "a/click.ogg" and "b/click.ogg" both hash
    // "click".
    if (!EncodeOggVorbis(samples, rate, quality, std::filesystem::path(outPath).stem().string(), ogg,
                         error)) {
        return false;
    }
    return out.Write(outPath, ogg, error);
}

} // namespace databuild
