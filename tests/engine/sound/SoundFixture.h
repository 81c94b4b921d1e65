#pragma once
// A sound manager on the audio stand-in with no device, so a test can listen to the mixer,
// and the sound layer's log lines collected as they are reported.

#include "engine/base/String.h"
#include "tests/support/RecordingLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct LoggedLine {
    std::u16string colour;
    std::u16string sender;
    std::u16string text;
};

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a tone as a sample (or stream) of the manager under this name; answers its index.
    int AddSample(const std::u16string& name, int rate, int frames, int max = 1);
    int AddStream(const std::u16string& name, int rate, int frames);
    // Mixes frames frames and answers their RMS (0.3536 for one full tone).
    double MixRms(size_t frames);
    std::vector<float> Mix(size_t frames);
    // The lines logged since the last call, then forgotten.
    std::vector<LoggedLine> TakeLog();
    static std::u16string Text(const std::vector<LoggedLine>& lines);

    // The log sink for the whole test; a subclass may make it before SetUp to listen from the start.
    std::unique_ptr<cRecordingLog> m_recording;

private:
    size_t m_taken = 0;
};

constexpr double kToneRms = 0.35355;
