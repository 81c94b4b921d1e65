// The sound loaders: files in a temporary folder handed to the audio stand-in, their log lines
// read from a recording log sink.

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/sound/SoundLoader.h"
#include "engine/sound/SoundManager.h"
#include "tests/compat/audio/OggFixture.h"
#include "tests/engine/sound/SoundFixture.h"
#include "tests/support/TestFiles.h"

#include <bass.h>
#include <bass_test.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// At file scope so that the captureless onPrint hook and the static Mentions can both reach it. It
// outlives each test, hence the clear in SetUp.
std::vector<std::u16string> g_console;

class SoundLoad : public SoundFixture {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_soundload");
        ASSERT_FALSE(m_dir.empty());
        m_savedApp = GetPathMacro(ePathMacro::App);
        SetPathMacro(ePathMacro::App, Windows(m_dir + "/app"));
        std::filesystem::create_directories(m_dir + "/app");
        // Made before the base SetUp, which keeps an existing recording, so the hook also sees
        // what creating the manager prints.
        m_recording = std::make_unique<cRecordingLog>();
        m_recording->onPrint = [](const cString& text) { g_console.push_back(text.Text()); };
        g_console.clear();
        SoundFixture::SetUp();
    }
    void TearDown() override {
        // The manager goes first, while the App macro and the temporary folder it was started with
        // are still in place.
        SoundFixture::TearDown();
        SetPathMacro(ePathMacro::App, m_savedApp);
        RemoveTempFolder(m_dir);
    }

    // The engine sees POSIX paths in Windows form on drive Z:.
    static cString Windows(const std::string& posix) { return cString::FromUtf8("Z:" + posix); }
    cPath Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        WriteFileBytes(m_dir + "/" + name, bytes);
        return PathOf(name);
    }
    cPath PathOf(const std::string& name) const { return cPath(Windows(m_dir + "/" + name)); }
    // Console lines that mention the text.
    static size_t Mentions(const std::u16string& text) {
        size_t n = 0;
        for (const std::u16string& line : g_console) {
            // The comparison adds 0 or 1, so this counts lines, not occurrences: a line that holds
            // the text twice still counts once.
            n += line.find(text) != std::u16string::npos;
        }
        return n;
    }

    std::string m_dir;
    cString m_savedApp;
};

TEST_F(SoundLoad, SampleLimitIsClampedToOneToTwenty) {
    const std::vector<unsigned char> ogg = qm_test::MakeOgg(1, 44100, 44100);
    const cPath path = Write("hit.ogg", ogg);
    struct Case {
        int32_t asked;
        size_t channels;
    };
    // Both sides of each bound are covered: 0 and -3 rise to 1, 50 falls to 20, and 1, 7, 19 and
    // 20 stay as asked.
    for (Case c :
         {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{7, 7}, Case{19, 19}, Case{20, 20}, Case{50, 20}}) {
        SCOPED_TRACE(c.asked);
        oxa::cSoundLoader::SampleRecord record;
        record.maxPlaybacks = c.asked;
        ASSERT_EQ(oxa::cSoundLoader::ReadSoundBuffer(&record, path), 0);
        ASSERT_NE(record.handle, 0u);
        // Start channels until the sample takes one over: that is its limit.
        std::vector<HCHANNEL> seen;
        // A repeated handle marks the limit. Asked for 7, the loop collects seven different
        // handles, the eighth request returns one already in seen, and the loop ends with a size
        // of 7.
        for (;;) {
            HCHANNEL ch = BASS_SampleGetChannel(record.handle, FALSE);
            ASSERT_NE(ch, 0u);
            if (std::find(seen.begin(), seen.end(), ch) != seen.end()) {
                break;
            }
            seen.push_back(ch);
            ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
            // Sixteen frames move the mixer on without finishing a tone: even 20 rounds mix only
            // 320 frames, while the sample holds 44100. A channel that ended early could be handed
            // out again and make the limit look smaller than it is.
            Mix(16);
            // Keeps the loop finite: if the clamp to 20 failed, the test would stop at the 22nd
            // distinct handle instead of going on.
            ASSERT_LE(seen.size(), 21u);
        }
        EXPECT_EQ(seen.size(), c.channels);
        // This handle was never given to a cSoundBuffer, so the test has to free it before the
        // next case loads its own.
        EXPECT_TRUE(BASS_SampleFree(record.handle));
    }
}

TEST_F(SoundLoad, LoadedSampleAndStreamPlay) {
    const cPath samplePath = Write("hit.ogg", qm_test::MakeOgg(1, 22050, 22050));
    const cPath streamPath = Write("song.ogg", qm_test::MakeOgg(2, 44100, 44100));
    oxa::cSoundLoader::SampleRecord sample;
    ASSERT_EQ(oxa::cSoundLoader::ReadSoundBuffer(&sample, samplePath), 0);
    new oxa::cSoundManager::cSoundBuffer(cString(u"hit"), sample.handle);
    oxa::cSoundLoader::StreamRecord stream;
    ASSERT_EQ(oxa::cSoundLoader::ReadStreamBuffer(&stream, streamPath), 0);
    ASSERT_NE(stream.handle, 0u);
    ASSERT_NE(stream.memory, nullptr);
    // Checked while the file still exists and before the block is moved out of the record, which
    // leaves stream.memory null.
    EXPECT_EQ(stream.memorySize, std::filesystem::file_size(m_dir + "/song.ogg"));
    new oxa::cSoundManager::cStreamBuffer(cString(u"song"), stream.handle, std::move(stream.memory));
    // The file is gone: the stream plays from the block it was handed.
    std::filesystem::remove(m_dir + "/song.ogg");

    oxa::cSound hit(cString(u"hit"));
    ASSERT_TRUE(hit.Play());
    // The tolerance accepts roughly 0.324 to 0.384, so silence fails, and so would a tone at half
    // or double the level.
    EXPECT_NEAR(MixRms(8192), kToneRms, 0.03);
    // The sample has to be silent before the song is measured, or both tones would add up in the
    // same mix and the second RMS would say nothing about the stream alone.
    hit.Pause();
    auto* song = new oxa::cMusic(cString(u"song"));
    ASSERT_TRUE(song->Play());
    EXPECT_NEAR(MixRms(8192), kToneRms, 0.03);
    EXPECT_EQ(Mentions(u"cDataManager"), 0u);
}

TEST_F(SoundLoad, FailuresAnswerTheirCodes) {
    // Present and not empty, so it gets past the checks that answer 2 and 3 and fails only when
    // BASS is asked to decode it.
    const cPath junk = Write("junk.ogg", std::vector<unsigned char>(3000, 0x41));
    const cPath empty = Write("empty.ogg", {});
    const cPath missing = PathOf("missing.ogg");
    oxa::cSoundLoader::SampleRecord sample;
    oxa::cSoundLoader::StreamRecord stream;

    EXPECT_EQ(oxa::cSoundLoader::ReadSoundBuffer(nullptr, junk), 4);
    EXPECT_EQ(oxa::cSoundLoader::ReadStreamBuffer(nullptr, junk), 4);
    EXPECT_EQ(oxa::cSoundLoader::ReadSoundBuffer(&sample, missing), 2);
    EXPECT_EQ(oxa::cSoundLoader::ReadStreamBuffer(&stream, missing), 2);
    EXPECT_EQ(oxa::cSoundLoader::ReadSoundBuffer(&sample, empty), 3);
    EXPECT_EQ(oxa::cSoundLoader::ReadStreamBuffer(&stream, empty), 3);
    EXPECT_EQ(Mentions(u"cDataManager"), 0u); // the file layer reports those itself

    const std::u16string full = junk.GetFull().Text();
    // A made-up handle left in the record shows that a failed load resets it to 0, so a caller
    // cannot go on with a stale one.
    sample.handle = 77;
    EXPECT_EQ(oxa::cSoundLoader::ReadSoundBuffer(&sample, junk), 4);
    EXPECT_EQ(sample.handle, 0u);
    // The count runs over the whole test, so exactly one also shows that the earlier call with a
    // null record and the same path printed no such line.
    EXPECT_EQ(Mentions(u"ReadSoundBuffer: BASS_SampleLoad " + full), 1u);
    EXPECT_EQ(oxa::cSoundLoader::ReadStreamBuffer(&stream, junk), 4);
    EXPECT_EQ(stream.handle, 0u);
    EXPECT_EQ(stream.memory, nullptr);
    EXPECT_EQ(Mentions(u"ReadStreamBuffer: " + full), 1u);
}

} // namespace
