/*
 * Runs the sound engine on a fake device, a manual timer and a manual clock, with a decoder whose
 * samples can be predicted. Render moves the device mixer and the timer on together, and the
 * refills that come due reach FakeDecoderBuffer::Decode on the thread that advances the timer.
 * Decode reads from a FakeSource, which records the calls and can hold one in the middle until a
 * test releases it. The remaining helpers measure rendered 16-bit stereo sound.
 */
#include "SoundBufferTestSupport.h"

#include <cmath>
#include <cstring>

#include "tools/sound/ToneGenerator.h"

namespace soundtest {

// The factory hands out a plain pointer to the device, which stays owned by this object. With init
// false the manager is left for the test to initialise.
SoundEnv::SoundEnv(bool init)
    : device(std::make_unique<platform::FakeSoundDevice>()),
      m_timerScope(timer),
      m_clockScope(clock),
      m_factory([this](platform::SoundDevice** out) {
          *out = device.get();
          return DS_OK;
      }),
      manager(std::make_unique<CSoundManager>())
{
    if (init)
        manager->Init(nullptr);
}

// The manager goes first, while the device and the installed timer and clock still exist.
SoundEnv::~SoundEnv() { manager.reset(); }

std::vector<std::int16_t> SoundEnv::Render(std::uint32_t ms)
{
    std::vector<std::int16_t> out;
    // 44.1 frames per ms, two samples each, multiplied before dividing: 500 ms gives 44100
    // samples.
    out.reserve(std::size_t(ms) * 441 / 10 * 2);
    std::vector<std::int16_t> step(441 * 2);
    // Whole steps of 10 ms, so 15 ms are rendered as 20.
    for (std::uint32_t t = 0; t < ms; t += 10) {
        device->GetMixer().Render(step.data(), 441);
        out.insert(out.end(), step.begin(), step.end());
        timer.Advance(10);
    }
    return out;
}

void FakeSource::WaitUntilHolding()
{
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return holding; });
}

void FakeSource::Release()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Changed under the mutex so that a waiting Decode cannot miss the wake-up.
    hold = false;
    cv.notify_all();
}

FakeDecoderBuffer::~FakeDecoderBuffer()
{
    // The base tears down after this object's overrides are gone: no refill
    // may reach them by then.
    EndRefills();
    Release();
}

int FakeDecoderBuffer::OpenStreamDecoder(const BYTE*, DWORD)
{
    if (!m_source.accept)
        return 1;
    m_source.open = true;
    m_source.position = 0;
    return 0;
}

const WAVEFORMATEX* FakeDecoderBuffer::GetStreamFormat() { return &m_source.format; }

int FakeDecoderBuffer::Decode(BYTE* target, DWORD count, int loop)
{
    if (!m_source.open)
        return 0;
    {
        std::unique_lock<std::mutex> lock(m_source.mutex);
        // Counted before the hold, so a held refill already shows in the count.
        if (std::this_thread::get_id() != m_source.mainThread)
            m_source.decodesOnOtherThreads.fetch_add(1);
        if (m_source.hold) {
            m_source.holding = true;
            m_source.cv.notify_all();
            // The wait gives up the mutex, which lets WaitUntilHolding and Release take it.
            m_source.cv.wait(lock, [&] { return !m_source.hold; });
            m_source.holding = false;
        }
    }
    m_source.decodes.emplace_back(count, loop);
    const int channels = m_source.format.nChannels;
    const DWORD frames = count / m_source.format.nBlockAlign;
    bool ended = false;
    auto* out = reinterpret_cast<std::int16_t*>(target);
    for (DWORD i = 0; i < frames; ++i) {
        if (m_source.position >= m_source.totalFrames) {
            if (loop && m_source.totalFrames > 0) {
                m_source.position = 0;
            } else {
                // Set when a frame is missing, not when the last one is read: a source that ends
                // exactly with the request answers 1, and the next call answers 99.
                ended = true;
                for (int c = 0; c < channels; ++c)
                    out[i * channels + c] = 0;
                continue;
            }
        }
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = FakeSource::SampleAt(m_source.position, c);
        ++m_source.position;
    }
    return ended ? 99 : 1;
}

void FakeDecoderBuffer::RewindDecoder()
{
    if (!m_source.open)
        return;
    m_source.position = 0;
    ++m_source.rewinds;
}

void FakeDecoderBuffer::CloseDecoders() { m_source.open = false; }

std::vector<std::int16_t> ToSamples(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> s(bytes.size() / 2);
    // Copying avoids any alignment demand on the bytes; an odd last byte is dropped.
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

double RmsFrames(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t frames)
{
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Takes the first channel alone.
        const double v = samples[(firstFrame + i) * 2];
        sum += v * v;
    }
    return frames ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
}

double MinWindowRms(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t lastFrame)
{
    double least = 1e9;
    // Windows of 20 ms that overlap by half: frames 0 to 1764 give three. A range under 882 frames
    // has none and returns 1e9.
    for (std::size_t f = firstFrame; f + 882 <= lastFrame; f += 441)
        least = std::min(least, RmsFrames(samples, f, 882));
    return least;
}

double ToneAt(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t frames,
              const std::vector<double>& candidates)
{
    return tools::DominantFrequency(samples.data(), samples.size(), 2, 44100, firstFrame, frames, candidates);
}

} // namespace soundtest
