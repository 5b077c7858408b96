// A movie's sound: one looping ring voice of the sound device (44,100 Hz,
// 16-bit stereo, one second long), written ahead of what is heard from the
// main thread, once a frame. Its play cursor is the movie's clock.
//
// The clock counts the frames heard (cursor steps summed around the ring)
// and moves on between the cursor's steps, and through a device that has
// stopped pulling, by the engine clock, never backwards.
#pragma once

#include "platform/movie/MovieClock.h"
#include "platform/sound/SoundDevice.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class MovieAudioVoice final : public MovieClock {
public:
    static constexpr DWORD kRate = 44100;
    static constexpr DWORD kChannels = 2;
    static constexpr DWORD kFrameBytes = 4;
    static constexpr DWORD kRingFrames = kRate;
    // How far ahead of the heard position the ring is kept filled.
    static constexpr DWORD kLeadFrames = kRate / 2;

    MovieAudioVoice() = default;
    ~MovieAudioVoice() override;
    MovieAudioVoice(const MovieAudioVoice&) = delete;
    MovieAudioVoice& operator=(const MovieAudioVoice&) = delete;

    // The device's result; the ring starts silent.
    HRESULT Create(SoundDevice* device);
    void Release();
    bool IsCreated() const { return m_buffer != nullptr; }

    HRESULT Play();
    void Stop();
    // Hundredths of a decibel, clamped to -10000..0.
    void SetVolume(LONG volume);

    // Brings the heard position up to date and answers how many frames may
    // be written now. When the device has played past what was written, the
    // gap counts as written and as many decoded frames will be dropped, so
    // that the sound stays where the clock says.
    std::size_t FramesWanted();
    // Interleaved stereo frames, after the frames to drop.
    void Write(const std::int16_t* frames, std::size_t count);
    void WriteSilence(std::size_t count);

    std::uint64_t GetWrittenFrames() const { return m_written; }
    std::uint64_t GetPlayedFrames() const { return m_played; }
    std::int64_t Now() override;

private:
    void WriteRing(const std::int16_t* frames, std::size_t count);
    void UpdatePlayed();

    SoundBuffer* m_buffer = nullptr;
    std::uint64_t m_written = 0;
    std::uint64_t m_played = 0;
    std::uint64_t m_drop = 0;
    DWORD m_lastCursor = 0;
    bool m_playing = false;
    // For the clock between cursor steps.
    std::uint32_t m_stepMs = 0;
    std::int64_t m_lastNow = 0;
};

}  // namespace platform
