// The comics scene's sounds, heard through the audio stand-in's mixer: while a new player's
// intro plays, the storm fades in over 5 s and loops, and the thunder (game sound 30) claps at
// 2.0 s and 5.0 s later, once per run; "music2" fades in over 1 s in place of the menu music,
// which comes back as the scene is left.

#include "tests/scenes/ComicsSupport.h"

#include "engine/sound/SoundManager.h"

#include "tests/compat/audio/OggFixture.h"

#include <bass.h>
#include <bass_test.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kRate = 44100;
constexpr size_t kStepFrames = kRate / 30;

class ComicsSound : public Comics {
protected:
    void SetUp() override {
        BASS_TestForceNoDevice(TRUE);
        Comics::SetUp();
        ASSERT_TRUE(BASS_TestIsManual());
    }
    void TearDown() override {
        Comics::TearDown();
        BASS_TestForceNoDevice(FALSE);
    }
    // The storm and the thunder exist before the scene takes its storm channel.
    void BeforeScene() override {
        Sample(u"storm", kRate * 2, stormAmplitude);
        Sample(u"lighting", kRate / 10, 0.5f);
        menu = Track(u"music3", 0.0f); // silent: what is heard is the scene's own
        track = Track(u"music2", 0.0f);
        garden->ParseSounds();
    }
    static void Sample(const char16_t* name, int frames, float amplitude) {
        std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, frames, amplitude);
        HSAMPLE h =
            BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 4, BASS_SAMPLE_OVER_POS);
        ASSERT_NE(h, 0u);
        new oxa::cSoundManager::cSoundBuffer(cString(name), h);
    }
    static oxa::cMusic* Track(const char16_t* name, float amplitude) {
        std::vector<unsigned char> ogg = qm_test::MakeOgg(2, kRate, 2 * kRate, amplitude);
        std::unique_ptr<uint8_t[]> block(new uint8_t[ogg.size()]);
        std::memcpy(block.get(), ogg.data(), ogg.size());
        HSTREAM h = BASS_StreamCreateFile(TRUE, block.get(), 0, ogg.size(), BASS_STREAM_PRESCAN);
        EXPECT_NE(h, 0u);
        new oxa::cSoundManager::cStreamBuffer(cString(name), h, std::move(block));
        return new oxa::cMusic(cString(name));
    }
    static double Mix(size_t frames) {
        std::vector<float> out(frames * 2);
        EXPECT_TRUE(BASS_TestMix(out.data(), static_cast<DWORD>(frames)));
        return qm_test::Rms(out.data(), frames);
    }
    // The steps (counted from 1) on which a sound starts: loud after a quiet step.
    std::vector<int> Onsets(int steps) {
        std::vector<int> out;
        bool quiet = true;
        for (int i = 1; i <= steps; ++i) {
            comics->Tick();
            const double rms = Mix(kStepFrames);
            if (rms > 0.05 && quiet)
                out.push_back(i);
            quiet = rms < 0.01;
        }
        return out;
    }
    ComicBytes Long() const {
        ComicBytes b;
        b.U32(3000).Layer("", 0);
        return b;
    }

    float stormAmplitude = 0.0f; // silent unless a test listens to the storm
    oxa::cMusic* menu = nullptr;
    oxa::cMusic* track = nullptr;
};

class ComicsStorm : public ComicsSound {
protected:
    void BeforeScene() override {
        stormAmplitude = 0.5f;
        ComicsSound::BeforeScene();
    }
};

} // namespace

TEST_F(ComicsSound, ThunderClapsAtTwoAndSevenSecondsOncePerRun) {
    ASSERT_NE(Add(Long()), nullptr);
    Focus();
    EXPECT_EQ(Onsets(300), (std::vector<int>{60, 210}));
    game->SetFocus(cString(u"map"));
    player->introPending = true; // another new player, the same run
    Focus();
    EXPECT_TRUE(Onsets(300).empty()) << "once per run";
}

TEST_F(ComicsSound, NoThunderOutsideAPendingIntro) {
    ASSERT_NE(Add(Long(), u"intro0"), nullptr);
    player->introPending = false;
    Focus();
    comics->SelectComic(cString(u"intro0"));
    EXPECT_TRUE(Onsets(240).empty());
}

TEST_F(ComicsStorm, StormFadesInLoopsAndPausesOnLeaving) {
    ASSERT_NE(Add(Long()), nullptr);
    Focus();
    comics->Tick();
    EXPECT_TRUE(comics->GetStorm().IsPlaying());
    EXPECT_LT(Mix(kStepFrames), 0.02) << "from silence";
    // Loudness over the second before each time: rising for 5 s, then level.
    const auto second = [&] {
        double sum = 0;
        for (int i = 0; i < 30; ++i) {
            comics->Tick();
            sum += Mix(kStepFrames);
        }
        return sum / 30;
    };
    std::vector<double> loudness;
    for (int s = 0; s < 7; ++s)
        loudness.push_back(second());
    EXPECT_GT(loudness[4], loudness[1] * 1.5) << "still rising";
    EXPECT_NEAR(loudness[6], loudness[5], 0.1 * loudness[6]) << "level after 5 s";
    EXPECT_TRUE(comics->GetStorm().IsPlaying()) << "past its 2 s end: it loops";
    game->SetFocus(cString(u"map"));
    EXPECT_FALSE(comics->GetStorm().IsPlaying());
    Mix(kStepFrames); // what the mixer had taken already
    EXPECT_EQ(Mix(kStepFrames), 0.0);
}

TEST_F(ComicsSound, MusicTwoReplacesTheMenuMusicWhileTheComicsShow) {
    ASSERT_NE(Add(Long()), nullptr);
    ASSERT_TRUE(menu->IsPlaying()) << "started by the game's sound table";
    Focus();
    EXPECT_FALSE(menu->IsPlaying()) << "paused";
    EXPECT_TRUE(track->IsPlaying());
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(track->GetChannel(), &info));
    EXPECT_NE(info.flags & BASS_SAMPLE_LOOP, 0u);
    EXPECT_EQ(garden->levelMusic, oxa::GetSoundManager()->FindMusic(cString(u"music2")));
    game->SetFocus(cString(u"map"));
    EXPECT_TRUE(menu->IsPlaying()) << "back";
    Mix(kRate + 64);
    EXPECT_FALSE(track->IsPlaying()) << "faded out over 1 s";
}
