// The world a sound buffer test runs in: a manual timer, a manual clock, a
// fake sound device whose mixer is rendered offline, and an initialised
// sound manager on it. Rendering moves the timer in step with the sound, so
// the refill chain sees the cursors it would see in real time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/sound/CSoundBuffer.h"
#include "engine/sound/CSoundManager.h"
#include "platform/sound/FakeSoundDevice.h"
#include "platform/time/Clock.h"
#include "platform/timer/ManualTimer.h"

namespace soundtest {

class SoundEnv {
public:
    // With init false the manager is left uninitialised.
    explicit SoundEnv(bool init = true);
    ~SoundEnv();

    // Renders ms of sound in 10 ms steps, running the timer events that fall
    // due on the way; interleaved stereo 16-bit samples.
    std::vector<std::int16_t> Render(std::uint32_t ms);

    platform::ManualTimer timer;
    platform::ManualClock clock;
    std::unique_ptr<platform::FakeSoundDevice> device;

private:
    platform::ScopedTimer m_timerScope;
    platform::ScopedClock m_clockScope;
    platform::ScopedSoundDeviceFactory m_factory;

public:
    std::unique_ptr<CSoundManager> manager;
};

// A stream source standing in for the decoders: 16-bit stereo 44.1 kHz
// (unless told otherwise) whose frame f holds SampleAt(f), so any output can
// be checked sample by sample. It can hold a decode until released.
struct FakeSource {
    WAVEFORMATEX format = MakePcm16Format(2, 44100);
    DWORD totalFrames = 44100;
    bool accept = true;

    // Written under the buffer's lock, read by the test when quiet.
    bool open = false;
    DWORD position = 0;
    int rewinds = 0;
    std::vector<std::pair<DWORD, int>> decodes; // byte count, loop flag

    // The latch.
    std::mutex mutex;
    std::condition_variable cv;
    bool hold = false;
    bool holding = false;
    std::atomic<int> decodesOnOtherThreads{0};
    std::thread::id mainThread = std::this_thread::get_id();

    static std::int16_t SampleAt(DWORD frame, int channel)
    {
        const int v = static_cast<int>(frame % 30000) + 1;
        return static_cast<std::int16_t>(channel ? -v : v);
    }
    void WaitUntilHolding();
    void Release();
};

class FakeDecoderBuffer : public CSoundBuffer {
public:
    explicit FakeDecoderBuffer(FakeSource& source) : m_source(source) {}
    ~FakeDecoderBuffer() override;

protected:
    int OpenStreamDecoder(const BYTE* data, DWORD size) override;
    const WAVEFORMATEX* GetStreamFormat() override;
    int Decode(BYTE* target, DWORD count, int loop) override;
    void RewindDecoder() override;
    void CloseDecoders() override;

private:
    FakeSource& m_source;
};

// Samples as bytes and back.
std::vector<std::int16_t> ToSamples(const std::vector<std::uint8_t>& bytes);
// RMS of stereo samples in [firstFrame, firstFrame + frames), channel 0.
double RmsFrames(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t frames);
// The shortest RMS over 20 ms windows of [firstFrame, lastFrame).
double MinWindowRms(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t lastFrame);
// Frequency among the candidates with the most energy, channel 0, 44.1 kHz.
double ToneAt(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t frames,
              const std::vector<double>& candidates);

} // namespace soundtest
