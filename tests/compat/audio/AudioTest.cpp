// The audio stand-in, heard through its mixing hook (no device).

#include "tests/compat/audio/OggFixture.h"

#include <bass.h>
#include <bass_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays generated Ogg tones through the BASS calls and measures the mixed output: level, zero
// crossings, silence and channel state. With the no-sound device nothing moves by itself, so each
// mixed frame is 1/44100 s of playback and a test sets its moments exactly by the number of frames
// it asks for. Samples and streams are run through the same steps where they should behave alike.
// The lifecycle tests at the end do their own BASS_Init and BASS_Free, since they examine the
// library before, between and after those calls and with a device that mixes on its own thread.
constexpr int kRate = 44100;

class Audio : public ::testing::Test {
protected:
    // Handles are valid between one init and the next free, so a test starts without channels of
    // an earlier one. The global volumes are different: they survive BASS_Free.
    void SetUp() override { ASSERT_TRUE(BASS_Init(BASS_DEVICE_NOSOUND, 44100, 0, nullptr, nullptr)); }
    void TearDown() override { BASS_Free(); }

    // Mixes frames frames and answers them.
    std::vector<float> Mix(size_t frames) {
        // Stereo output, so two floats a frame. The filling of 123 lies far outside the range of
        // sound, so a part the mixer left unwritten shows up in a level or peak.
        std::vector<float> out(frames * 2, 123.0f);
        EXPECT_TRUE(BASS_TestMix(out.data(), static_cast<DWORD>(frames)));
        return out;
    }
    // Measuring also plays: the channels move on by the given frames, so two calls in a row hear
    // two successive stretches.
    double MixRms(size_t frames) {
        std::vector<float> out = Mix(frames);
        return qm_test::Rms(out.data(), frames);
    }
    // The last arguments are the number of channels that may play the sample at once and the
    // flags; OVER_POS lets a request beyond that number take over a busy channel.
    HSAMPLE Load(const std::vector<unsigned char>& ogg, DWORD max = 1, DWORD flags = BASS_SAMPLE_OVER_POS) {
        return BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), max, flags);
    }
    DWORD Flags(DWORD channel) {
        // Zeroed first, so a failed query answers no flags besides failing the test.
        BASS_CHANNELINFO info{};
        EXPECT_TRUE(BASS_ChannelGetInfo(channel, &info));
        return info.flags;
    }
};

// A 0.5 amplitude sine has an RMS of 0.3536; vorbis keeps it within a few per cent.
constexpr double kToneRms = 0.35355;

TEST_F(Audio, SamplePlaysToItsEndAndStops) {
    struct Case {
        int rate;
        int channels;
    };
    for (Case c : {Case{44100, 1}, Case{22050, 2}, Case{48000, 1}, Case{11025, 2}}) {
        SCOPED_TRACE(c.rate);
        const int frames = c.rate / 4; // 0.25 s
        std::vector<unsigned char> ogg = qm_test::MakeOgg(c.channels, c.rate, frames);
        HSAMPLE smp = Load(ogg);
        ASSERT_NE(smp, 0u);
        BASS_CHANNELINFO info{};
        HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
        ASSERT_TRUE(BASS_ChannelGetInfo(ch, &info));
        EXPECT_EQ(info.freq, static_cast<DWORD>(c.rate));
        EXPECT_EQ(info.chans, static_cast<DWORD>(c.channels));
        EXPECT_EQ(info.sample, smp);
        ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));

        // 0.25 s of output whatever the rate: the tone stays at 440 Hz after resampling.
        const size_t heard = kRate / 4 - 64;
        std::vector<float> out = Mix(heard);
        // Offsets into the buffer count floats and lengths count frames, hence the factor 2. The
        // window leaves out 2048 frames at either end, where the encoded tone starts and stops and
        // its level is less even.
        EXPECT_NEAR(qm_test::Rms(out.data() + 2 * 2048, heard - 4096), kToneRms, 0.03);
        // A sine crosses zero twice in a period, so 0.25 s of 440 Hz gives about 220 crossings. A
        // wrong resampling ratio would change that count and leave the level as it is.
        EXPECT_NEAR(qm_test::ZeroCrossings(out.data(), heard), 2 * 440 * 0.25, 4);
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_PLAYING));

        // The remaining 64 frames and then 512 beyond the end. The peak is taken from frame 256
        // on, clear of the last sound, and must be exactly zero.
        out = Mix(64 + 512);
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        EXPECT_EQ(qm_test::Peak(out.data() + 2 * 256, 320), 0.0f);
        // Played to its end: it plays again from the start.
        ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
        EXPECT_GT(MixRms(kRate / 8), 0.3);
        EXPECT_TRUE(BASS_SampleFree(smp));
        // Freeing the sample takes its channels along, so the old channel handle is refused.
        EXPECT_FALSE(BASS_ChannelPlay(ch, FALSE));
    }
}

TEST_F(Audio, ResamplingInterpolatesBetweenSourceFrames) {
    // Against linear interpolation of the data as vorbisfile decodes it, computed here in double.
    for (int rate : {22050, 11025, 32000, 48000, 44100}) {
        for (int chans : {1, 2}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << chans << " channels");
            std::vector<unsigned char> ogg = qm_test::MakeOgg(chans, rate, rate / 5, 0.8f, 3000.0f);
            int c = 0;
            int r = 0;
            std::vector<float> src = qm_test::DecodeOgg(ogg, c, r);
            ASSERT_EQ(c, chans);
            const size_t frames = src.size() / static_cast<size_t>(c);
            // A handle of 0 marks the second round, which makes a stream of the same data; the
            // first round turns the sample into its channel.
            for (DWORD handle : {static_cast<DWORD>(Load(ogg)), static_cast<DWORD>(0)}) {
                const bool stream = handle == 0;
                if (stream) {
                    handle = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
                } else {
                    handle = BASS_SampleGetChannel(handle, FALSE);
                }
                ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
                // Ends four frames early so that the reading position stays inside the source. At
                // 11025 Hz the last k is 8815, which reads at 2203.75 of 2205 frames.
                const size_t outFrames = static_cast<size_t>(kRate / 5) - 4;
                std::vector<float> out = Mix(outFrames);
                double worst = 0.0;
                for (size_t k = 0; k < outFrames; ++k) {
                    // Position of output frame k in the source: at 22050 Hz frame 3 reads at 1.5,
                    // so i is 1, frac is 0.5 and the expected value is the mean of source frames 1
                    // and 2.
                    const double at = static_cast<double>(k) * rate / kRate;
                    const size_t i = static_cast<size_t>(at);
                    const double frac = at - static_cast<double>(i);
                    for (int side = 0; side < 2; ++side) {
                        // A mono source is expected unchanged on both sides.
                        const size_t ch = static_cast<size_t>(chans == 2 ? side : 0);
                        const double a = src[i * c + ch];
                        // After the last source frame the interpolation runs towards silence.
                        const double b = i + 1 < frames ? src[(i + 1) * c + ch] : 0.0;
                        worst = std::max(worst, std::fabs(out[2 * k + side] - (a + (b - a) * frac)));
                    }
                }
                // The bound leaves room for the sample's rounding to 16 bits, about 0.00003, and
                // is still small against the tone.
                EXPECT_LT(worst, 1e-3) << (stream ? "stream" : "sample");
                BASS_ChannelStop(handle);
            }
        }
    }
}

TEST_F(Audio, BadDataAndArgumentsAreRefused) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, 4410);
    std::vector<unsigned char> junk(4096, 0x5a);
    // Forty bytes are the start of a real file, but not enough for its headers.
    std::vector<unsigned char> cut(ogg.begin(), ogg.begin() + 40);
    EXPECT_EQ(Load(junk), 0u);
    EXPECT_EQ(Load(cut), 0u);
    // The first argument says whether the data is in memory; loading by file name is refused.
    EXPECT_EQ(BASS_SampleLoad(FALSE, "file.ogg", 0, 0, 1, 0), 0u);
    EXPECT_EQ(BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, junk.data(), 0, junk.size(), 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, cut.data(), 0, cut.size(), 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, ogg.data(), 0, 0, 0), 0u);
    // Offsets select the data inside a larger block.
    std::vector<unsigned char> padded(ogg.size() + 7, 0);
    std::copy(ogg.begin(), ogg.end(), padded.begin() + 7);
    // The length counts from the offset, so it is the size of the Ogg data and not of the block
    // around it.
    EXPECT_NE(BASS_SampleLoad(TRUE, padded.data(), 7, static_cast<DWORD>(ogg.size()), 1, 0), 0u);
    EXPECT_NE(BASS_StreamCreateFile(TRUE, padded.data(), 7, ogg.size(), 0), 0u);

    HSAMPLE smp = Load(ogg);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    EXPECT_FALSE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, -0.5f));
    EXPECT_FALSE(BASS_ChannelSetAttribute(ch, 1, 0.5f));
    // A slide has one negative target, -1, which means fade out and stop; other negative targets
    // are refused, as is a negative volume set directly.
    EXPECT_FALSE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -2.0f, 100));
    EXPECT_FALSE(BASS_ChannelPause(ch)); // not playing
    // Volumes run from 0 to 10000. Failure is answered with -1 because 0 is a valid volume, and
    // the old value stays in force.
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10001), static_cast<DWORD>(-1));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u);
    EXPECT_EQ(BASS_SetConfig(99, 5), static_cast<DWORD>(-1));
    // Handles of one kind are not handles of another.
    EXPECT_FALSE(BASS_StreamFree(smp));
    EXPECT_FALSE(BASS_SampleFree(ch));
    EXPECT_FALSE(BASS_MusicFree(smp));
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr)); // already initialised
}

TEST_F(Audio, DataWhoseDecoderCannotBeSetUpEndsQuietly) {
    // A codebook whose code lengths make no valid tree: libvorbis refuses to set up the
    // decoder, and would divide by zero on a second attempt (a seek, a loop, a restart).
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/fuzz/seeds/fuzz_ogg/bad-codebook-tree.ogg", std::ios::binary);
    std::vector<unsigned char> bad((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bad.empty());
    // Loading a sample decodes the whole data and so meets the bad codebook at once. The stream
    // has read just the headers when it is created and meets it at the first mix, which has to
    // give silence and stop the channel despite the loop flag.
    EXPECT_EQ(Load(bad), 0u);
    HSTREAM st = BASS_StreamCreateFile(TRUE, bad.data(), 0, bad.size(), BASS_SAMPLE_LOOP);
    ASSERT_NE(st, 0u); // the headers are readable
    ASSERT_TRUE(BASS_ChannelPlay(st, FALSE));
    EXPECT_EQ(MixRms(4096), 0.0);
    EXPECT_EQ(BASS_ChannelIsActive(st), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    // TRUE asks for a restart from the beginning, which is one of the ways to a second attempt at
    // the decoder.
    ASSERT_TRUE(BASS_ChannelPlay(st, TRUE));
    EXPECT_EQ(MixRms(4096), 0.0);
    EXPECT_TRUE(BASS_StreamFree(st));
}

TEST_F(Audio, PlaybackLimitTakesOverTheLongestPlayingChannel) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate);
    HSAMPLE smp = Load(ogg, 2, BASS_SAMPLE_OVER_POS);
    HCHANNEL first = BASS_SampleGetChannel(smp, FALSE);
    // A stopped channel is handed out again rather than a new one.
    EXPECT_EQ(BASS_SampleGetChannel(smp, FALSE), first);
    ASSERT_TRUE(BASS_ChannelPlay(first, FALSE));
    // The arguments are the new flags and the mask of those to change; the answer is the flags
    // after the change.
    ASSERT_EQ(BASS_ChannelFlags(first, BASS_SAMPLE_LOOP, 0xffffffffu) & BASS_SAMPLE_LOOP,
              static_cast<DWORD>(BASS_SAMPLE_LOOP));
    // Loop flag, low volume and a long slide are three settings that must not pass on to the next
    // user of the channel.
    ASSERT_TRUE(BASS_ChannelSetAttribute(first, BASS_ATTRIB_VOL, 0.2f));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(first, BASS_ATTRIB_VOL, 0.1f, 5000));
    Mix(2000);
    HCHANNEL second = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_NE(second, 0u);
    ASSERT_NE(second, first);
    ASSERT_TRUE(BASS_ChannelPlay(second, FALSE));
    Mix(2000);

    // Both busy: the one that has played longest is taken over, back to the defaults.
    HCHANNEL third = BASS_SampleGetChannel(smp, FALSE);
    // The first has played 4000 frames by now and the second 2000, so the first is chosen.
    EXPECT_EQ(third, first);
    EXPECT_EQ(BASS_ChannelIsActive(first), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelIsActive(second), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(Flags(first) & BASS_SAMPLE_LOOP, 0u);
    // Silences the second channel, whose tone would otherwise add to the level measured below.
    BASS_ChannelStop(second);
    ASSERT_TRUE(BASS_ChannelPlay(first, FALSE));
    // Volume 1 and no slide: full level from the start and at the end of 0.5 s.
    std::vector<float> out = Mix(kRate / 2);
    EXPECT_NEAR(qm_test::Rms(out.data() + 2 * 2048, 4096), kToneRms, 0.03);
    // A volume of 0.2 left over would show in both windows, and a slide still running would show
    // in this late one.
    EXPECT_NEAR(qm_test::Rms(out.data() + 2 * (kRate / 2 - 4096), 4096), kToneRms, 0.03);

    // Now the second has played longest.
    ASSERT_TRUE(BASS_ChannelPlay(second, TRUE));
    Mix(100);
    // The first has 22150 frames behind it and is still inside its one second, while the second
    // was started over and has 100, so the first is taken again.
    EXPECT_EQ(BASS_SampleGetChannel(smp, FALSE), first);
}

TEST_F(Audio, BusySampleWithoutOverrideFlagGivesNoChannel) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate);
    HSAMPLE smp = Load(ogg, 1, 0);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    EXPECT_EQ(BASS_SampleGetChannel(smp, FALSE), 0u);
    // Asking for a new channel does not help either: the limit of one is reached and nothing may
    // be taken over.
    EXPECT_EQ(BASS_SampleGetChannel(smp, TRUE), 0u);
    ASSERT_TRUE(BASS_ChannelPause(ch));
    EXPECT_EQ(BASS_SampleGetChannel(smp, FALSE), 0u); // paused is still busy
    ASSERT_TRUE(BASS_ChannelStop(ch));
    EXPECT_EQ(BASS_SampleGetChannel(smp, FALSE), ch);
}

TEST_F(Audio, StoppedChannelHandedOutAgainStartsFromTheDefaults) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate);
    HSAMPLE smp = Load(ogg, 1, BASS_SAMPLE_OVER_POS);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_NE(BASS_ChannelFlags(ch, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), static_cast<DWORD>(-1));
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    Mix(kRate / 2);
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.3f));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 0.0f, 1000));
    ASSERT_TRUE(BASS_ChannelStop(ch));

    // It is this call that restores the defaults; stopping alone is not shown to do so.
    ASSERT_EQ(BASS_SampleGetChannel(smp, FALSE), ch);
    EXPECT_EQ(Flags(ch) & BASS_SAMPLE_LOOP, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    std::vector<float> out = Mix(kRate + 512);
    // From the start, at volume 1 with no slide, once through and no loop.
    EXPECT_NEAR(qm_test::Rms(out.data() + 2 * 1024, 4096), kToneRms, 0.03);
    // This window ends about 1900 frames before the end of the sound. Had playback gone on from
    // the half second reached before, it would be silent here; a loop left on would be heard after
    // the end, in the next check.
    EXPECT_NEAR(qm_test::Rms(out.data() + 2 * (kRate - 6000), 4096), kToneRms, 0.03);
    EXPECT_EQ(qm_test::Peak(out.data() + 2 * (kRate + 16), 400), 0.0f);
}

TEST_F(Audio, LoopFlagKeepsPlayingUntilCleared) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(2, 22050, 2205); // 0.1 s
    HSAMPLE smp = Load(ogg);
    HSTREAM st = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), BASS_STREAM_PRESCAN);
    for (DWORD ch : {BASS_SampleGetChannel(smp, FALSE), st}) {
        SCOPED_TRACE(ch == st ? "stream" : "sample");
        ASSERT_NE(BASS_ChannelFlags(ch, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), static_cast<DWORD>(-1));
        EXPECT_EQ(Flags(ch) & BASS_SAMPLE_LOOP, static_cast<DWORD>(BASS_SAMPLE_LOOP));
        ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
        // Ten blocks of 0.1 s, each as long as the sound, so each one plays through the whole tone
        // and over a seam.
        for (int block = 0; block < 10; ++block) {
            EXPECT_GT(MixRms(kRate / 10), 0.3) << block;
        }
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
        // No flags under the loop mask clears the loop and leaves the other flags alone.
        ASSERT_NE(BASS_ChannelFlags(ch, 0, BASS_SAMPLE_LOOP), static_cast<DWORD>(-1));
        // At most one length of the sound is left once the loop is off; 16 frames more carry the
        // channel past its end.
        Mix(kRate / 10 + 16);
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        EXPECT_EQ(MixRms(256), 0.0);
    }
}

TEST_F(Audio, SlideToMinusOneFadesOutAndStops) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate);
    HSAMPLE smp = Load(ogg);
    HSTREAM st = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
    for (DWORD ch : {BASS_SampleGetChannel(smp, FALSE), st}) {
        SCOPED_TRACE(ch == st ? "stream" : "sample");
        BASS_ChannelFlags(ch, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
        Mix(1000);
        ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -1.0f, 100));
        double early = MixRms(2205);    // 0..50 ms of the fade
        double late = MixRms(2205 - 4); // 50..100 ms
        // A straight fade passes from 1 to 0.5 in the first half and from 0.5 to 0 in the second,
        // with levels of about 0.76 and 0.29 of the tone, a ratio of about 2.6. A constant volume
        // would give 1.
        EXPECT_GT(early, 2.0 * late);
        EXPECT_GT(late, 0.01);
        // 100 ms are 4410 frames and 4406 are mixed, so the channel must still be playing. The
        // next four frames finish the fade, and from there on the output is exactly zero.
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
        std::vector<float> out = Mix(4 + 512);
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        EXPECT_LT(qm_test::Peak(out.data(), 4), 0.01f);
        EXPECT_EQ(qm_test::Peak(out.data() + 8, 512), 0.0f);
    }
    // 0 ms stops at once; a stopped channel accepts a slide.
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -1.0f, 0));
    // No mixing in between: the stop takes place within the slide call itself.
    EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -1.0f, 50));
}

TEST_F(Audio, FadeInPreparedOnAStoppedChannel) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate);
    HSAMPLE smp = Load(ogg);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.0f));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 1.0f, 200));
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    // The slide waits for playback: 882 of its 8820 frames have passed, so the volume has risen
    // from 0 to 0.1 and the mean level lies below a tenth of the tone.
    double start = MixRms(882); // first 20 ms: at most a tenth of the level
    Mix(8820 - 882);            // to 200 ms
    double full = MixRms(4410);
    EXPECT_LT(start, 0.1 * kToneRms);
    EXPECT_NEAR(full, kToneRms, 0.03);
    // Setting the attribute ends a slide.
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 0.0f, 200));
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 1.0f));
    Mix(8820);
    // With the slide still at work the tone would have faded to nothing by now, since its full 200
    // ms have been mixed.
    EXPECT_NEAR(MixRms(4410), kToneRms, 0.03);
}

TEST_F(Audio, ChannelVolumeTimesGlobalVolumeOfItsKind) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(2, kRate, kRate);
    HSAMPLE smp = Load(ogg);
    HSTREAM st = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    struct Case {
        float volume;
        DWORD gvol;
    };
    for (bool stream : {false, true}) {
        DWORD handle = stream ? st : ch;
        DWORD own = stream ? BASS_CONFIG_GVOL_STREAM : BASS_CONFIG_GVOL_SAMPLE;
        DWORD other = stream ? BASS_CONFIG_GVOL_SAMPLE : BASS_CONFIG_GVOL_STREAM;
        // The six cases mix 49152 frames after the first 2048, more than the one second of sound,
        // so without the loop the last ones would measure silence.
        BASS_ChannelFlags(handle, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        ASSERT_TRUE(BASS_ChannelPlay(handle, TRUE));
        Mix(2048);
        for (Case c : {Case{1.0f, 10000}, Case{0.5f, 10000}, Case{1.0f, 2500}, Case{0.5f, 5000},
                       Case{0.0f, 10000}, Case{1.0f, 0}}) {
            SCOPED_TRACE(testing::Message() << stream << " " << c.volume << " x " << c.gvol);
            ASSERT_EQ(BASS_SetConfig(own, c.gvol), c.gvol);
            // The other kind's volume is set to 7 per cent, low enough that a mix-up of the two
            // would be far outside the tolerance.
            ASSERT_EQ(BASS_SetConfig(other, 700), 700u); // must not matter
            ASSERT_TRUE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, c.volume));
            EXPECT_EQ(BASS_GetConfig(own), c.gvol);
            // The two volumes multiply: 0.5 with 5000 of 10000 gives a quarter of the tone, about
            // 0.088.
            double expected = kToneRms * c.volume * c.gvol / 10000.0;
            EXPECT_NEAR(MixRms(8192), expected, 0.03 * kToneRms);
        }
        // Both kinds go into the same mix, so this one has to be quiet before the other is
        // measured.
        BASS_ChannelStop(handle);
        BASS_SetConfig(own, 10000);
    }
}

TEST_F(Audio, PausedOutputKeepsChannelStatesAndResumes) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate / 4);
    HSAMPLE smp = Load(ogg, 2);
    HCHANNEL early = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_TRUE(BASS_ChannelPlay(early, FALSE));
    Mix(kRate / 8);
    ASSERT_TRUE(BASS_Pause());
    // The early channel counts as busy while the output is paused, so a second one is handed out,
    // which the limit of 2 allows.
    HCHANNEL late = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_NE(late, early);
    ASSERT_TRUE(BASS_ChannelPlay(late, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(late), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelIsActive(early), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    // The mixing call still succeeds and writes silence, but no channel moves on, although a
    // second is longer than the sound.
    EXPECT_EQ(MixRms(kRate), 0.0); // a whole second of silence passes nothing
    EXPECT_EQ(BASS_ChannelIsActive(early), static_cast<DWORD>(BASS_ACTIVE_PLAYING));

    ASSERT_TRUE(BASS_Start());
    // Both sound: the early one for its remaining 1/8 s, the late one for 1/4 s.
    std::vector<float> out = Mix(kRate / 4 + 512);
    // The early channel is 1/8 s ahead, which is 55 whole periods of 440 Hz. The two tones are
    // therefore in phase and add up to twice the level, not to 1.41 times as unrelated sounds
    // would.
    EXPECT_NEAR(qm_test::Rms(out.data() + 2 * 1024, 2048), 2 * kToneRms, 0.06);
    // The early channel has ended at 1/8 s, so this later window hears the late one alone.
    EXPECT_NEAR(qm_test::Rms(out.data() + 2 * (kRate / 8 + 1024), 2048), kToneRms, 0.03);
    EXPECT_EQ(qm_test::Peak(out.data() + 2 * (kRate / 4 + 16), 400), 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(late), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_TRUE(BASS_Start()); // starting a running output is harmless
}

TEST_F(Audio, StreamSoundsLikeTheSameDataAsASample) {
    // The stream decodes in chunks and resamples across their seams; it must give what the
    // sample decoded whole gives, but for the sample's 16-bit rounding.
    for (int rate : {44100, 22050, 32000}) {
        SCOPED_TRACE(rate);
        std::vector<unsigned char> ogg = qm_test::MakeOgg(2, rate, rate / 2 + 1234);
        HSAMPLE smp = Load(ogg);
        HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
        ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
        // One second holds the whole sound and silence after it, so the comparison below covers
        // the end of both as well.
        std::vector<float> fromSample = Mix(kRate);
        ASSERT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        HSTREAM st = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), BASS_STREAM_PRESCAN);
        ASSERT_NE(st, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(st, FALSE));
        std::vector<float> fromStream = Mix(kRate);
        EXPECT_EQ(BASS_ChannelIsActive(st), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        size_t differ = 0;
        for (size_t i = 0; i < fromSample.size(); ++i) {
            // Counts the values that differ by more than one step of 16 bits.
            differ += std::fabs(fromSample[i] - fromStream[i]) > 1.0f / 32768.0f;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_TRUE(BASS_StreamFree(st));
        // Asking for the state of a freed handle answers stopped, which is 0.
        EXPECT_FALSE(BASS_ChannelIsActive(st));
    }
}

TEST_F(Audio, StreamPlaysFromTheCallersBlockAndLoops) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(2, 22050, 22050 / 5); // 0.2 s
    const std::vector<unsigned char> copy = ogg;
    HSTREAM st = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), BASS_SAMPLE_LOOP);
    ASSERT_NE(st, 0u);
    EXPECT_EQ(Flags(st) & BASS_SAMPLE_LOOP, static_cast<DWORD>(BASS_SAMPLE_LOOP));
    ASSERT_TRUE(BASS_ChannelPlay(st, FALSE));
    std::vector<float> out = Mix(kRate * 2);
    // Ten loops with no gap: every 10 ms stretch has the tone.
    for (size_t at = 0; at + 441 <= static_cast<size_t>(kRate * 2); at += 441) {
        ASSERT_GT(qm_test::Rms(out.data() + 2 * at, 441), 0.25) << at;
    }
    EXPECT_EQ(BASS_ChannelIsActive(st), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    // The stream reads the caller's memory while it plays and must leave it unchanged.
    EXPECT_EQ(ogg, copy);

    // Stopping keeps a stream's place; pausing too.
    ASSERT_TRUE(BASS_ChannelFlags(st, 0, BASS_SAMPLE_LOOP) != static_cast<DWORD>(-1));
    // Starts over, and the loop is off now, so the stretches played from here on must add up to
    // the sound's 0.2 s: 0.1 s to the stop, 0.05 s to the pause and 0.05 s after it.
    ASSERT_TRUE(BASS_ChannelPlay(st, TRUE));
    Mix(kRate / 10);
    ASSERT_TRUE(BASS_ChannelStop(st));
    // The stopped stream does not move on during this second.
    Mix(kRate);
    ASSERT_TRUE(BASS_ChannelPlay(st, FALSE));
    Mix(kRate / 20);
    ASSERT_TRUE(BASS_ChannelPause(st));
    EXPECT_EQ(BASS_ChannelIsActive(st), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    EXPECT_EQ(MixRms(kRate), 0.0);
    ASSERT_TRUE(BASS_ChannelPlay(st, FALSE));
    out = Mix(kRate / 20 + 512);
    EXPECT_GT(qm_test::Rms(out.data(), kRate / 20 - 64), 0.3);
    // Had the stop or the pause rewound the stream, more than 0.05 s would be left and the tone
    // would be heard here.
    EXPECT_EQ(qm_test::Peak(out.data() + 2 * (kRate / 20 + 64), 400), 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(st), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_TRUE(BASS_StreamFree(st));
}

TEST(AudioLifecycle, EveryCallFailsQuietlyWhenNotInitialised) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, 4410);
    ASSERT_TRUE(BASS_Init(BASS_DEVICE_NOSOUND, 44100, 0, nullptr, nullptr));
    HSAMPLE smp = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    HSTREAM st = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    // The three handles are kept beyond this point on purpose: they are the stale values that the
    // calls below have to refuse.
    ASSERT_TRUE(BASS_Free());

    for (int round = 0; round < 2; ++round) {
        // Round 0: after BASS_Free; round 1: after a failed BASS_Init.
        SCOPED_TRACE(round);
        float buf[8] = {};
        BASS_CHANNELINFO info{};
        EXPECT_FALSE(BASS_Free());
        EXPECT_FALSE(BASS_Start());
        EXPECT_FALSE(BASS_Pause());
        // The global volumes are kept without a device: what is set reads back.
        EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 100u + round), 100u + round);
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 100u + round);
        EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 10001), static_cast<DWORD>(-1));
        EXPECT_EQ(BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0), 0u);
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0), 0u);
        EXPECT_EQ(BASS_SampleGetChannel(smp, FALSE), 0u);
        EXPECT_FALSE(BASS_SampleFree(smp));
        EXPECT_FALSE(BASS_StreamFree(st));
        EXPECT_FALSE(BASS_ChannelPlay(ch, FALSE));
        EXPECT_FALSE(BASS_ChannelPause(ch));
        EXPECT_FALSE(BASS_ChannelStop(ch));
        // This call has no separate answer for failure; an unknown channel counts as stopped.
        EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
        EXPECT_FALSE(BASS_ChannelGetInfo(ch, &info));
        EXPECT_EQ(BASS_ChannelFlags(ch, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), static_cast<DWORD>(-1));
        EXPECT_FALSE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 1.0f));
        EXPECT_FALSE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -1.0f, 10));
        EXPECT_FALSE(BASS_TestMix(buf, 4));
        EXPECT_FALSE(BASS_TestIsManual());
        // Ends round 0 with a failed start, so that round 1 repeats the calls and shows that the
        // failure left nothing half initialised.
        EXPECT_FALSE(BASS_Init(BASS_DEVICE_NOSOUND, 22050, 0, nullptr, nullptr)); // only 44.1 kHz
    }

    // A new start forgets the old handles and keeps the volumes.
    ASSERT_TRUE(BASS_Init(BASS_DEVICE_NOSOUND, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(BASS_TestIsManual());
    EXPECT_FALSE(BASS_ChannelPlay(ch, FALSE));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 101u);
    // The volumes outlive BASS_Free, so the full value is put back for whatever runs later in the
    // same process.
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000), 10000u);
    EXPECT_TRUE(BASS_Free());
}

TEST(AudioLifecycle, DeviceOneMixesByHandWhenNoDeviceIsWanted) {
    BASS_TestForceNoDevice(TRUE);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    // Taken back straight after the init, so that the second init below depends on the driver
    // setting alone.
    BASS_TestForceNoDevice(FALSE);
    EXPECT_TRUE(BASS_TestIsManual());
    // Filled with ones, so the zero found afterwards was written by the mixer.
    float buf[4] = {1, 1, 1, 1};
    EXPECT_TRUE(BASS_TestMix(buf, 2));
    EXPECT_EQ(buf[3], 0.0f);
    EXPECT_TRUE(BASS_Free());

    // With the dummy driver asked for, no device is opened either.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || std::string(driver) != "dummy") {
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    }
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(BASS_TestIsManual());
    EXPECT_TRUE(BASS_Free());
}

TEST(AudioLifecycle, OpenDeviceMixesOnItsOwnThread) {
    // SDL's disk driver plays to a file in real time, from its own thread.
    char dir[] = "/tmp/qm_audio_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string raw = std::string(dir) + "/out.raw";
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, since changing the variable may invalidate the text getenv pointed to.
    const std::string savedDriver = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const bool opened = BASS_Init(1, 44100, 0, nullptr, nullptr);
    // The driver variable is restored before the result is asserted; otherwise a failed init would
    // leave the test with the disk driver set for later tests.
    if (saved != nullptr) {
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_TRUE(opened);
    EXPECT_FALSE(BASS_TestIsManual());
    float buf[4];
    EXPECT_FALSE(BASS_TestMix(buf, 2)); // the device mixes, not the test

    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate / 10);
    HSAMPLE smp = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
    HCHANNEL ch = BASS_SampleGetChannel(smp, FALSE);
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    // The device plays it out at its own pace, however busy the machine.
    while (BASS_ChannelIsActive(ch) == BASS_ACTIVE_PLAYING)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(BASS_ChannelIsActive(ch), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    // Closes the device before the file is read, so its thread writes no more to it.
    EXPECT_TRUE(BASS_Free());

    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds raw floats in stereo without a header. The division drops an incomplete float
    // at the end, and the copy below avoids reading floats out of a char buffer.
    std::vector<float> frames(bytes.size() / sizeof(float));
    std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(float));
    // The tone's amplitude is 0.5, so 0.4 shows that the sound itself reached the file and not
    // just silence.
    EXPECT_GT(qm_test::Peak(frames.data(), frames.size() / 2), 0.4f);
    std::filesystem::remove_all(dir);
}

} // namespace
