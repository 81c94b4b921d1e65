// The level's sounds, heard through the audio stand-in's mixer: focus fades the menu music out
// and the level's track in over 1 s, looping; unfocus fades it out and the menu music back in,
// and empties the particles; a met goal sounds "task_done" unless it was the last one.

#include "tests/scenes/LevelSupport.h"

#include "world/Object.h"

#include "engine/sound/SoundManager.h"

#include "tests/compat/audio/OggFixture.h"

#include <bass.h>
#include <bass_test.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kRate = 44100;
constexpr double kToneRms = 0.35355; // a full-volume tone of amplitude 0.5

class LevelSound : public Level {
protected:
    void SetUp() override {
        BASS_TestForceNoDevice(TRUE);
        Level::SetUp();
        ASSERT_TRUE(BASS_TestIsManual());
        menu = Track(u"music3", 0.0f);  // silent, so that the mixer's output is the level's track
        track = Track(u"music0", 0.5f); // the track of level "030"
        garden->ParseSounds();          // starts the menu music, as at the end of loading
        ASSERT_TRUE(menu->IsPlaying());
    }
    void TearDown() override {
        Level::TearDown();
        BASS_TestForceNoDevice(FALSE);
    }
    // A 2 s tone as a stream and a music track over it.
    static oxa::cMusic* Track(const char16_t* name, float amplitude) {
        std::vector<unsigned char> ogg = qm_test::MakeOgg(2, kRate, 2 * kRate, amplitude);
        std::unique_ptr<uint8_t[]> block(new uint8_t[ogg.size()]);
        std::memcpy(block.get(), ogg.data(), ogg.size());
        HSTREAM h = BASS_StreamCreateFile(TRUE, block.get(), 0, ogg.size(), BASS_STREAM_PRESCAN);
        EXPECT_NE(h, 0u);
        new oxa::cSoundManager::cStreamBuffer(cString(name), h, std::move(block));
        return new oxa::cMusic(cString(name));
    }
    // Mixes frames frames; their root mean square.
    static double Mix(size_t frames) {
        std::vector<float> out(frames * 2);
        EXPECT_TRUE(BASS_TestMix(out.data(), static_cast<DWORD>(frames)));
        return qm_test::Rms(out.data(), frames);
    }
    static bool Loops(const oxa::cMusic* music) {
        BASS_CHANNELINFO info{};
        return BASS_ChannelGetInfo(music->GetChannel(), &info) && (info.flags & BASS_SAMPLE_LOOP) != 0;
    }

    oxa::cMusic* menu = nullptr;
    oxa::cMusic* track = nullptr;
};

} // namespace

TEST_F(LevelSound, FocusSwapsTheMenuMusicForTheLevelsLoopingTrack) {
    Load(Header("030"));
    Mix(kRate + 64); // the menu music's own fade-in is over
    level->OnFocus();
    EXPECT_EQ(garden->levelMusic, oxa::GetSoundManager()->FindMusic(cString(u"music0")));
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_TRUE(Loops(track));
    EXPECT_LT(Mix(441), 0.05 * kToneRms) << "fades in from silence";
    Mix(kRate / 2 - 441);
    EXPECT_TRUE(menu->IsPlaying()) << "half way through its fade";
    Mix(kRate / 2 + 64);
    EXPECT_FALSE(menu->IsPlaying());
    // The music volume, applied twice, as for every sound.
    const double v = oxa::GetSoundManager()->GetVolume(2);
    EXPECT_NEAR(Mix(4410), v * v * kToneRms, 0.03 * kToneRms) << "faded in to the music volume";
    Mix(2 * kRate);
    EXPECT_TRUE(track->IsPlaying()) << "past its 2 s end: it loops";

    garden->GetParticleSystem().AddPuff(10.0f);
    level->OnUnfocus();
    EXPECT_EQ(garden->levelMusic, 0) << "forgotten";
    EXPECT_TRUE(menu->IsPlaying());
    EXPECT_EQ(garden->GetParticleSystem().GetPool(1).GetEmitterCount(), 0);
    Mix(kRate + 64);
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_EQ(Mix(441), 0.0);
    EXPECT_TRUE(menu->IsPlaying());
}

TEST_F(LevelSound, LevelWithoutATrackGetsThePlaceholderAndSilence) {
    Load(Header("777")); // no rule row: no music name
    level->OnFocus();
    EXPECT_EQ(garden->levelMusic, 0);
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_EQ(Mix(kRate + 64), 0.0);
    EXPECT_FALSE(menu->IsPlaying());
    level->OnUnfocus();
    EXPECT_TRUE(menu->IsPlaying());
}

TEST_F(LevelSound, MetGoalSoundsUnlessItWasTheLast) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, kRate, kRate / 10);
    HSAMPLE h = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, BASS_SAMPLE_OVER_POS);
    ASSERT_NE(h, 0u);
    new oxa::cSoundManager::cSoundBuffer(cString(u"task_done"), h);
    garden->ParseSounds();
    // The level's panel, as its script makes it.
    cLevelWF* panel = MakeLevelPanel(*game->gui);
    ASSERT_FALSE(panel->HasError());
    level->SetLevelWindowFunction(panel);

    // Level "000": free 3 trapped workers, build 2 burger bars, build 2 houses.
    Bytes b = Header("000");
    b.U32(OBJ_BUILD).Common(40, 100.0f, 100.0f, 5, "burger00");
    b.U32(OBJ_BUILD).Common(41, 200.0f, 100.0f, 5, "house00");
    b.U32(OBJ_WORKER).Common(42, 300.0f, 100.0f, 6, "in_barrier");
    Load(b);
    cObject* burger = level->GetLayer(5)[0];
    cObject* house = level->GetLayer(5)[1];
    cObject* worker = level->GetLayer(6)[0];
    Mix(kRate);
    const struct {
        cObject* object;
        int32_t argument;
        int times;
        bool sound;
    } steps[] = {
        {burger, static_cast<int32_t>(eGoalKind::Build), 1, false}, // progress only
        {burger, static_cast<int32_t>(eGoalKind::Build), 1, true},  // the burger bars are done, the rest open
        {house, static_cast<int32_t>(eGoalKind::Build), 2, true},
        {worker, static_cast<int32_t>(eGoalKind::Save), 3,
         false}, // the last open goal: the level's own finish follows
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.times; ++i)
            level->QueueEvent(s.object, 7, s.argument);
        level->HandleEvents();
        EXPECT_EQ(Mix(kRate / 20) > 0.01, s.sound) << s.object->GetKind().ToUtf8();
        Mix(kRate / 5);
    }
    EXPECT_TRUE(AreGoalsDone(level->GetGoals()));
}
