#include "tests/engine/sound/SoundFixture.h"

#include "engine/sound/SoundManager.h"
#include "tests/compat/audio/OggFixture.h"

#include <bass.h>
#include <bass_test.h>

#include <cstring>
#include <memory>

void SoundFixture::SetUp() {
    // SoundLoad installs a recording with an onPrint hook before it calls this; a fresh one here
    // would drop the hook.
    if (!m_recording) {
        m_recording = std::make_unique<cRecordingLog>();
    }
    m_taken = m_recording->entries.size();
    BASS_TestForceNoDevice(TRUE);
    ASSERT_TRUE(CreateSoundManager());
    ASSERT_TRUE(BASS_TestIsManual());
}

void SoundFixture::TearDown() {
    if (oxa::GetSoundManager() != nullptr) {
        DestroySoundManager();
    }
    BASS_TestForceNoDevice(FALSE);
    m_recording.reset();
}

int SoundFixture::AddSample(const std::u16string& name, int rate, int frames, int max) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(1, rate, frames);
    HSAMPLE h = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), static_cast<DWORD>(max),
                                BASS_SAMPLE_OVER_POS);
    EXPECT_NE(h, 0u);
    // The pointer is not kept: the index answered below relies on construction having appended the
    // buffer to GetSamples().
    new oxa::cSoundManager::cSoundBuffer(cString(name), h);
    return static_cast<int>(oxa::GetSoundManager()->GetSamples().size()) - 1;
}

int SoundFixture::AddStream(const std::u16string& name, int rate, int frames) {
    std::vector<unsigned char> ogg = qm_test::MakeOgg(2, rate, frames);
    std::unique_ptr<uint8_t[]> block(new uint8_t[ogg.size()]);
    std::memcpy(block.get(), ogg.data(), ogg.size());
    // BASS plays a memory stream from the caller's block without copying it, so the block has to
    // outlive the stream; moving it into the buffer object keeps its address.
    HSTREAM h = BASS_StreamCreateFile(TRUE, block.get(), 0, ogg.size(), BASS_STREAM_PRESCAN);
    EXPECT_NE(h, 0u);
    new oxa::cSoundManager::cStreamBuffer(cString(name), h, std::move(block));
    return static_cast<int>(oxa::GetSoundManager()->GetStreams().size()) - 1;
}

std::vector<float> SoundFixture::Mix(size_t frames) {
    std::vector<float> out(frames * 2);
    EXPECT_TRUE(BASS_TestMix(out.data(), static_cast<DWORD>(frames)));
    return out;
}

double SoundFixture::MixRms(size_t frames) {
    std::vector<float> out = Mix(frames);
    return qm_test::Rms(out.data(), frames);
}

std::vector<LoggedLine> SoundFixture::TakeLog() {
    std::vector<LoggedLine> lines;
    for (size_t i = m_taken; i < m_recording->entries.size(); ++i) {
        const cRecordingLog::Entry& e = m_recording->entries[i];
        lines.push_back({e.colour, e.sender, e.text});
    }
    m_taken = m_recording->entries.size();
    return lines;
}

std::u16string SoundFixture::Text(const std::vector<LoggedLine>& lines) {
    std::u16string all;
    for (const LoggedLine& l : lines) {
        all += l.colour + u" " + l.sender + u": " + l.text + u"\n";
    }
    return all;
}
