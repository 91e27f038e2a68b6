#pragma once
// Shared by the audio tests. The binary's environment points OpenAL Soft at its "wave" backend (the real
// mixer, writing the device's output into a WAV file instead of a sound card) before anything opens a
// device, so no test needs a sound card; the fixture makes the file manager over a private data folder,
// the resource manager and GAudio, and can close the device to read the captured mix back.
#include "audio/AudioSystem.h"
#include "tests/support/AudioBuilders.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int CaptureRate = 44100;

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Files below the data folder: "sounds/<name>" and "music/<name>.ogg".
    void WriteSound(const std::string& name, const std::string& bytes);
    void WriteMusic(const std::string& name, const std::string& bytes);
    // Closes the device (and everything of the audio system) and returns what it mixed since SetUp.
    std::vector<int16_t> CloseAndCapture();
    // Seconds of real time since the device opened; the capture's sample clock runs with it.
    double SecondsSinceOpen() const;
    // Polls until `done` holds or `seconds` pass; false on time-out.
    static bool WaitFor(const std::function<bool()>& done, double seconds);
    static void Sleep(double seconds);

    CLogCapture m_Log;

private:
    void OpenAudio();
    void CloseAudio();
    std::chrono::steady_clock::time_point m_Opened;
    bool m_Open = false;
};

// The capture folder, so that a test can take the device away (no folder, no capture file).
std::string CaptureFolder();

// Where `expected` (scaled by `gain`) lies in `capture`: the offset with the smallest largest
// difference among `candidates` offsets starting at `from`. `error` gets that difference.
size_t Align(const std::vector<int16_t>& capture, const std::vector<int16_t>& expected, double gain, size_t from,
             size_t candidates, int& error);
// The largest |capture[offset + i] - gain * expected[begin + i]| for i < count (INT32_MAX when the
// capture is too short).
int MaxDifference(const std::vector<int16_t>& capture, size_t offset, const std::vector<int16_t>& expected,
                  size_t begin, size_t count, double gain);
// The first index from `from` whose magnitude exceeds `threshold`; capture.size() when none.
size_t FirstAbove(const std::vector<int16_t>& capture, size_t from, int threshold);
