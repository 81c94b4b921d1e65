/*
 * Builds a sine tone in memory as an Ogg Vorbis stream, decodes such a stream back to floats, and
 * measures level, peak and pitch of stereo samples. Encoding runs from sample blocks through
 * Vorbis analysis to packets and then pages, which are copied into one byte vector. Decoding reads
 * that vector through a callback that keeps its own position. The measuring functions hold no
 * state and expect left and right samples interleaved.
 */
#include "tests/compat/audio/OggFixture.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qm_test {
namespace {

// Header and body live in separate buffers owned by the stream state, which later page calls may
// reuse, so both are copied at once.
void Append(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<unsigned char> MakeOgg(int channels, int rate, int frames, float amplitude, float hz) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushing forces the header packets out now, so that audio begins on a fresh page as Vorbis
    // in Ogg requires.
    while (ogg_stream_flush(&os, &page) != 0) {
        Append(out, page);
    }

    const double pi = 3.14159265358979323846;
    int written = 0;
    bool done = false;
    while (!done) {
        // With 2500 frames the blocks are 1024, 1024 and 452; the fourth pass gets 0 and ends the
        // stream.
        int n = frames - written < 1024 ? frames - written : 1024;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) {
                // The phase counts from the start of the tone, not of the block, so blocks join
                // without a jump.
                float v = amplitude * static_cast<float>(std::sin(2.0 * pi * hz * (written + i) / rate));
                for (int c = 0; c < channels; ++c) {
                    buf[c][i] = v;
                }
            }
            vorbis_analysis_wrote(&vd, n);
            written += n;
        } else {
            // Writing zero samples marks the end of the stream, which lets the encoder drain what
            // it still holds.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) {
                        done = true;
                    }
                }
            }
        }
        // Guarantees that the loop ends even if no end-of-stream page came out above.
        if (n == 0 && !done) {
            while (ogg_stream_flush(&os, &page) != 0) {
                Append(out, page);
            }
            done = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

struct Reader {
    const std::vector<unsigned char>* bytes;
    size_t pos;
};

// Works like fread: whole items only, and 0 at the end of the data, which vorbisfile takes as end
// of file.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    const size_t n = std::min(count, (r->bytes->size() - r->pos) / size);
    std::memcpy(ptr, r->bytes->data() + r->pos, n * size);
    r->pos += n * size;
    return n;
}

} // namespace

std::vector<float> DecodeOgg(const std::vector<unsigned char>& ogg, int& channels, int& rate) {
    std::vector<float> out;
    Reader reader{&ogg, 0};
    OggVorbis_File vf;
    // Without a seek callback the data is read as a plain forward stream. On failure the two
    // output arguments stay untouched.
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{ReadMemory, nullptr, nullptr, nullptr}) !=
        0) {
        return out;
    }
    channels = ov_info(&vf, -1)->channels;
    rate = static_cast<int>(ov_info(&vf, -1)->rate);
    float** pcm = nullptr;
    int link = 0;
    long got;
    // Each call may return fewer frames than asked; the planar channels are interleaved here.
    while ((got = ov_read_float(&vf, &pcm, 4096, &link)) > 0) {
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < channels; ++c) {
                out.push_back(pcm[c][i]);
            }
        }
    }
    ov_clear(&vf);
    return out;
}

double Rms(const float* stereo, size_t frames) {
    if (frames == 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < frames * 2; ++i) {
        sum += static_cast<double>(stereo[i]) * stereo[i];
    }
    return std::sqrt(sum / static_cast<double>(frames * 2));
}

float Peak(const float* stereo, size_t frames) {
    float peak = 0.0f;
    for (size_t i = 0; i < frames * 2; ++i) {
        peak = std::fmax(peak, std::fabs(stereo[i]));
    }
    return peak;
}

// Near-zero samples keep the last sign, so +, 0, - counts once. A 440 Hz tone gives about 880 per
// second.
int ZeroCrossings(const float* stereo, size_t frames) {
    int count = 0;
    int last = 0;
    for (size_t i = 0; i < frames; ++i) {
        float v = stereo[2 * i];
        int sign = v > 1e-4f ? 1 : (v < -1e-4f ? -1 : 0);
        if (sign != 0) {
            if (last != 0 && sign != last) {
                ++count;
            }
            last = sign;
        }
    }
    return count;
}

} // namespace qm_test
