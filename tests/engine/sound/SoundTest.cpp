// The sound manager, sounds and music tracks, heard through the audio stand-in's mixer.

#include "engine/base/Format.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/sound/SoundFixture.h"

#include <bass.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using oxa::cMusic;
using oxa::cSound;
using oxa::cSoundManager;
using oxa::GetSoundManager;

namespace {

constexpr int kRate = 44100;

using Manager = SoundFixture;

TEST_F(Manager, CreateAndDestroyTwiceAreRefusedWithALogLine) {
    std::vector<LoggedLine> made = TakeLog();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].colour, u"^6");
    EXPECT_EQ(made[0].sender, u"CreateSoundManager");
    EXPECT_EQ(made[0].text, u"Ok");

    EXPECT_FALSE(CreateSoundManager());
    EXPECT_EQ(Text(TakeLog()), u"^5 CreateSoundManager: Manager already exists\n");
    EXPECT_TRUE(DestroySoundManager());
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_EQ(Text(TakeLog()), u"^6 DestroySoundManager: Ok\n");
    EXPECT_FALSE(DestroySoundManager());
    EXPECT_EQ(Text(TakeLog()), u"^5 DestroySoundManager: Manager does not exist\n");
}

TEST_F(Manager, ListsStartWithTheSilentPlaceholders) {
    cSoundManager* m = GetSoundManager();
    ASSERT_EQ(m->GetSamples().size(), 1u);
    ASSERT_EQ(m->GetModules().size(), 1u);
    ASSERT_EQ(m->GetStreams().size(), 1u);
    ASSERT_EQ(m->GetMusicList().size(), 1u);
    EXPECT_EQ(m->GetSamples()[0]->m_name, u"unnamed");
    EXPECT_EQ(m->GetSamples()[0]->m_handle, 0u);
    EXPECT_EQ(m->GetStreams()[0]->m_handle, 0u);
    EXPECT_EQ(m->GetMusicList()[0]->GetKind(), cMusic::KIND_MODULE);
    EXPECT_FALSE(m->GetMusicList()[0]->IsValid());

    int hit = AddSample(u"hit", kRate, 4410);
    AddSample(u"Hit", kRate, 4410);
    AddSample(u"hit", kRate, 4410); // a second of the same name is never found
    EXPECT_EQ(m->FindSample(cString(u"hit")), hit);
    EXPECT_EQ(m->FindSample(cString(u"Hit")), hit + 1);
    EXPECT_EQ(m->FindSample(cString(u"hi")), 0);
    EXPECT_EQ(m->FindSample(cString(u"unnamed")), 0);
    EXPECT_EQ(m->FindStream(cString(u"hit")), 0);

    // Two tracks of one name both exist; the first is found.
    int song = AddStream(u"song", kRate, 4410);
    cMusic* first = new cMusic(cString(u"song"));
    cMusic* second = new cMusic(cString(u"song"));
    EXPECT_EQ(m->FindMusic(cString(u"song")), 1);
    EXPECT_EQ(m->GetMusic(1), first);
    EXPECT_EQ(m->GetMusic(2), second);
    EXPECT_EQ(first->GetChannel(), m->GetStreams()[static_cast<size_t>(song)]->m_handle);
    EXPECT_EQ(second->GetChannel(), first->GetChannel());
    EXPECT_EQ(m->GetMusic(3), nullptr);
    EXPECT_EQ(m->GetMusic(-1), nullptr);
}

TEST_F(Manager, VolumesAreCheckedAndKeptInTenThousandths) {
    cSoundManager* m = GetSoundManager();
    TakeLog();
    struct Case {
        int kind;
        float volume;
        bool accepted;
        float readBack;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 0.5f, true, 0.5f}, {1, 1.5f, false, 0.5f},       {1, -0.1f, false, 0.5f},
        {1, nan, false, 0.5f}, {1, 0.33339f, true, 0.3333f}, {2, 0.0f, true, 0.0f},
        {2, 1.0f, true, 1.0f}, {2, 1.0001f, false, 1.0f},    {1, 0.0f, true, 0.0f},
        {1, 1.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.volume);
        m->SetVolume(c.kind, c.volume);
        std::u16string log = Text(TakeLog());
        EXPECT_EQ(log, c.accepted ? u"" : u"^5 cSoundManager: SetVolume: volume invalid\n");
        EXPECT_FLOAT_EQ(m->GetVolume(c.kind), c.readBack);
    }
    // Music sets both the music and the stream volume; effects only the sample volume.
    m->SetVolume(2, 0.25f);
    m->SetVolume(1, 0.75f);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), 2500u);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 2500u);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 7500u);
    m->SetVolume(3, 0.5f); // no such kind: nothing happens
    EXPECT_EQ(TakeLog().size(), 0u);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 7500u);
}

// The settings file keeps a volume as the formatter's "%f" writes it (six decimals, truncated)
// and the next start reads it back as a Lua number made a float: ten such starts keep the step.
TEST_F(Manager, VolumesSurviveTheSettingsFileRoundTrip) {
    cSoundManager* m = GetSoundManager();
    for (int i = 0; i <= 20; ++i) {
        const float written = static_cast<float>(i * 0.05);
        const DWORD step = static_cast<DWORD>(std::lround(i * 500.0));
        for (int kind : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "volume " << written << ", kind " << kind);
            m->SetVolume(kind, written);
            for (int start = 0; start < 10; ++start) {
                const std::string text = FormatString(u"%f", m->GetVolume(kind)).ToUtf8();
                m->SetVolume(kind, static_cast<float>(std::strtod(text.c_str(), nullptr)));
                ASSERT_EQ(BASS_GetConfig(kind == 1 ? BASS_CONFIG_GVOL_SAMPLE : BASS_CONFIG_GVOL_MUSIC), step)
                    << "start " << start << " read " << text;
            }
        }
    }
}

TEST_F(Manager, MusicVolumeReachesPlayingTracksOnly) {
    cSoundManager* m = GetSoundManager();
    AddStream(u"a", kRate, kRate * 2);
    AddStream(u"b", kRate, kRate * 2);
    cMusic* a = new cMusic(cString(u"a"));
    cMusic* b = new cMusic(cString(u"b"));
    ASSERT_TRUE(a->Play());
    ASSERT_TRUE(b->Play());
    ASSERT_TRUE(b->Pause());
    m->SetVolume(2, 0.5f);
    // a: channel 0.5 x global 0.5; b kept its channel volume 1, so only the global 0.5.
    EXPECT_NEAR(MixRms(8192), 0.25 * kToneRms, 0.02 * kToneRms);
    ASSERT_TRUE(a->Pause());
    ASSERT_TRUE(b->Play());
    EXPECT_NEAR(MixRms(8192), 0.5 * kToneRms, 0.02 * kToneRms);
}

TEST_F(Manager, SilentSoundsLogOnceByNameAndOnceAtFirstPlay) {
    cSoundManager* m = GetSoundManager();
    TakeLog();
    {
        cSound quiet(cString(u"unnamed"));
        EXPECT_EQ(TakeLog().size(), 0u);
        EXPECT_FALSE(quiet.Play());
        EXPECT_EQ(Text(TakeLog()), u"^5 cSound: Play: invalid sound (id = 0)\n");
        EXPECT_FALSE(quiet.Play());
        EXPECT_FALSE(quiet.Pause());
        EXPECT_FALSE(quiet.IsPlaying());
        EXPECT_FALSE(quiet.FadeIn(1.0f));
        quiet.SetLoop();
        EXPECT_EQ(TakeLog().size(), 0u);
    }
    {
        cSound missing(cString(u"nosuch"));
        EXPECT_EQ(Text(TakeLog()), u"^5 cSound: constructor: sound buffer not found 'nosuch'\n");
        EXPECT_FALSE(missing.Play());
        EXPECT_FALSE(missing.Play());
        EXPECT_EQ(Text(TakeLog()), u"^5 cSound: Play: invalid sound (id = 0)\n");
    }
    {
        // Every control makes its own sound of a name: the missing name is said once in the run.
        cSound again(cString(u"nosuch"));
        cSound other(cString(u"nosuch2"));
        EXPECT_EQ(Text(TakeLog()), u"^5 cSound: constructor: sound buffer not found 'nosuch2'\n");
    }
    // A buffer whose handle the library does not know gives no channel.
    new cSoundManager::cSoundBuffer(cString(u"broken"), 0x7fff0000u);
    cSound broken(cString(u"broken"));
    EXPECT_EQ(Text(TakeLog()), u"^5 cSound: Init: BASS_SampleGetChannel 'broken'\n");
    EXPECT_FALSE(broken.Play());
    EXPECT_EQ(Text(TakeLog()), u"^5 cSound: Play: invalid sound (id = 1)\n");
    EXPECT_EQ(m->FindSample(cString(u"broken")), 1);
}

TEST_F(Manager, DestroyingASoundStopsOnlyALoop) {
    AddSample(u"hit", kRate, kRate / 4, 2);
    {
        cSound once(cString(u"hit"));
        ASSERT_TRUE(once.Play());
    }
    // The one-shot plays out its 0.25 s and ends.
    EXPECT_GT(MixRms(kRate / 5), 0.3);
    MixRms(kRate / 10);
    EXPECT_EQ(MixRms(512), 0.0);

    uint32_t channel = 0;
    {
        cSound loop(cString(u"hit"));
        loop.SetLoop();
        ASSERT_TRUE(loop.Play());
        channel = loop.GetChannel();
        EXPECT_GT(MixRms(kRate / 2), 0.3); // past its length: it loops
        EXPECT_TRUE(loop.IsPlaying());
    }
    EXPECT_EQ(BASS_ChannelIsActive(channel), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(MixRms(512), 0.0);
}

TEST_F(Manager, AOneShotOnAChannelThatOnceLoopedPlaysOut) {
    // Sample with one channel: every sound of it shares that channel.
    int hit = AddSample(u"hit", kRate, kRate / 4, 1);
    cSound looping(cString(u"hit"));
    looping.SetLoop();
    ASSERT_TRUE(looping.Play());
    Mix(1000);
    // Case 1: the looping use is still playing and is taken over by a temporary sound.
    {
        cSound once(cString(u"unnamed"));
        once.Init(hit);
        ASSERT_EQ(once.GetChannel(), looping.GetChannel());
        ASSERT_TRUE(once.Play());
    }
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_GT(MixRms(kRate / 5), 0.3);
    MixRms(kRate / 10);
    EXPECT_FALSE(looping.IsPlaying()); // a one-shot now: it ended
    EXPECT_EQ(MixRms(512), 0.0);

    // Case 2: the looping use was stopped (faded out); the channel is handed out again.
    looping.SetLoop();
    ASSERT_TRUE(looping.Play());
    Mix(1000);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(looping.GetChannel(), BASS_ATTRIB_VOL, -1.0f, 0));
    {
        cSound once(cString(u"hit"));
        ASSERT_TRUE(once.Play());
    }
    EXPECT_GT(MixRms(kRate / 5), 0.3); // full volume again, and not stopped by the destructor
}

TEST_F(Manager, InitOnASoundThatHeldALoopStopsTheLoop) {
    int hit = AddSample(u"hit", kRate, kRate / 4, 2);
    int bell = AddSample(u"bell", kRate, kRate / 4, 2);
    cSound s(cString(u"hit"));
    s.SetLoop();
    ASSERT_TRUE(s.Play());
    uint32_t old = s.GetChannel();
    s.Init(bell);
    EXPECT_EQ(s.GetSampleIndex(), bell);
    EXPECT_EQ(BASS_ChannelIsActive(old), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    // A one-shot held before is left to play.
    ASSERT_TRUE(s.Play());
    uint32_t bellChannel = s.GetChannel();
    s.Init(hit);
    EXPECT_EQ(BASS_ChannelIsActive(bellChannel), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
    // Entry 0 and indexes outside the list change nothing.
    uint32_t held = s.GetChannel();
    s.Init(0);
    s.Init(99);
    s.Init(-1);
    EXPECT_EQ(s.GetChannel(), held);
    EXPECT_EQ(s.GetSampleIndex(), hit);
}

TEST_F(Manager, FadeInSlidesToTheEffectsVolume) {
    cSoundManager* m = GetSoundManager();
    AddSample(u"hit", kRate, kRate);
    m->SetVolume(1, 0.5f);
    cSound s(cString(u"hit"));
    ASSERT_TRUE(s.FadeIn(0.1f));
    EXPECT_FALSE(s.IsPlaying()); // fading in does not start it
    ASSERT_TRUE(s.Play());
    double start = MixRms(441);
    Mix(4410 - 441);
    // The channel ends at the effects volume, on top of which the library applies it again.
    EXPECT_LT(start, 0.05 * kToneRms);
    EXPECT_NEAR(MixRms(4410), 0.25 * kToneRms, 0.02 * kToneRms);
    EXPECT_TRUE(s.Pause());
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FALSE(s.Pause());
}

TEST_F(Manager, InvalidTracksFailAndOnlyPlayLogs) {
    TakeLog();
    cMusic* none = new cMusic(cString(u"absent"));
    cMusic* placeholder = GetSoundManager()->GetMusic(0);
    for (cMusic* t : {none, placeholder}) {
        EXPECT_EQ(t->GetChannel(), 0u);
        EXPECT_FALSE(t->Pause());
        EXPECT_FALSE(t->IsPlaying());
        EXPECT_FALSE(t->SetVolume(0.5f));
        EXPECT_FALSE(t->Fade(true, 1.0f));
        EXPECT_FALSE(t->Fade(false, 1.0f));
        t->SetLoop();
        EXPECT_EQ(TakeLog().size(), 0u);
        EXPECT_FALSE(t->Play());
        EXPECT_FALSE(t->Play());
        std::u16string line = u"^5 cMusic: Play: invalid music '" + t->GetName().Text() + u"'\n";
        EXPECT_EQ(Text(TakeLog()), line + line);
    }
}

TEST_F(Manager, TrackLoopsAndFadesOutToAStop) {
    AddStream(u"song", kRate, kRate / 4);
    cMusic* song = new cMusic(cString(u"song"));
    song->SetLoop();
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(song->GetChannel(), &info));
    EXPECT_NE(info.flags & BASS_SAMPLE_LOOP, 0u);
    ASSERT_TRUE(song->Play());
    EXPECT_GT(MixRms(kRate), 0.3); // four times its length
    ASSERT_TRUE(song->Fade(false, 1.0f));
    Mix(kRate / 2);
    EXPECT_TRUE(song->IsPlaying());
    Mix(kRate / 2 + 16);
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_EQ(MixRms(512), 0.0);

    // Fading in starts from silence and reaches the music volume (applied twice, as for sounds).
    GetSoundManager()->SetVolume(2, 0.5f);
    ASSERT_TRUE(song->Fade(true, 0.1f));
    ASSERT_TRUE(song->Play());
    EXPECT_LT(MixRms(441), 0.05 * kToneRms);
    Mix(4410);
    EXPECT_NEAR(MixRms(4410), 0.25 * kToneRms, 0.03 * kToneRms);
}

TEST_F(Manager, TrackPlayedWhileTheOutputIsPausedIsHeardOnActivation) {
    cSoundManager* m = GetSoundManager();
    AddStream(u"song", kRate, kRate);
    cMusic* song = new cMusic(cString(u"song"));
    m->SetOutputPaused(true);
    EXPECT_TRUE(song->Play());
    EXPECT_TRUE(m->IsOutputPaused());
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_EQ(MixRms(kRate / 10), 0.0);
    m->SetOutputPaused(false);
    EXPECT_GT(MixRms(kRate / 10), 0.3);
}

} // namespace
