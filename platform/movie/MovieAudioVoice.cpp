/*
 * Keeps a looping sound buffer filled ahead of its play cursor and tells movie time from how far
 * that cursor has moved. Frames written and frames played are running totals: their difference is
 * the sound still to be heard, and the written total modulo the ring length is where the next
 * write lands. A caller asks FramesWanted first, which also brings the played total up to date,
 * then writes that many frames. The cursor has to be read more than once a second, because a whole
 * lap between two reads looks like no movement.
 */
#include "platform/movie/MovieAudioVoice.h"

#include "platform/time/Clock.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

MovieAudioVoice::~MovieAudioVoice() { Release(); }

HRESULT MovieAudioVoice::Create(SoundDevice* device)
{
    Release();
    if (!device)
        return DSERR_NODRIVER;
    const WAVEFORMATEX format = MakePcm16Format(kChannels, kRate);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = kRingFrames * kFrameBytes;
    desc.lpwfxFormat = &format;
    const HRESULT hr = device->CreateSoundBuffer(&desc, &m_buffer, nullptr);
    if (FAILED(hr)) {
        m_buffer = nullptr;
        return hr;
    }
    // A voice made again counts from zero, so its clock starts over with it.
    m_written = m_played = m_drop = 0;
    m_lastCursor = 0;
    m_lastNow = 0;
    // The whole ring silent, so that nothing old is heard before the first write.
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (SUCCEEDED(m_buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0))) {
        std::memset(p1, 0, n1);
        if (p2)
            std::memset(p2, 0, n2);
        m_buffer->Unlock(p1, n1, p2, n2);
    }
    return DS_OK;
}

void MovieAudioVoice::Release()
{
    if (m_buffer) {
        m_buffer->Stop();
        m_buffer->Release();
        m_buffer = nullptr;
    }
    m_playing = false;
}

HRESULT MovieAudioVoice::Play()
{
    if (!m_buffer)
        return DSERR_INVALIDCALL;
    // Now adds the time since m_stepMs, so it is set here to leave out the wait before playback.
    m_stepMs = CurrentClock().NowMs();
    const HRESULT hr = m_buffer->Play(0, 0, DSBPLAY_LOOPING);
    m_playing = SUCCEEDED(hr);
    return hr;
}

void MovieAudioVoice::Stop()
{
    if (m_buffer)
        m_buffer->Stop();
    m_playing = false;
}

void MovieAudioVoice::SetVolume(LONG volume)
{
    if (m_buffer)
        m_buffer->SetVolume(std::clamp<LONG>(volume, DSBVOLUME_MIN, DSBVOLUME_MAX));
}

void MovieAudioVoice::UpdatePlayed()
{
    DWORD play = 0, write = 0;
    if (!m_buffer || FAILED(m_buffer->GetCurrentPosition(&play, &write)))
        return;
    const DWORD cursor = (play / kFrameBytes) % kRingFrames;
    // Adding the ring length first keeps a wrapped cursor from going negative: from 44,000 to 100
    // is (100 + 44,100 - 44,000) % 44,100 = 200 frames.
    const DWORD step = (cursor + kRingFrames - m_lastCursor) % kRingFrames;
    if (step != 0) {
        m_played += step;
        m_lastCursor = cursor;
        m_stepMs = CurrentClock().NowMs();
    }
}

std::size_t MovieAudioVoice::FramesWanted()
{
    UpdatePlayed();
    // With 1,000 frames written and 1,500 played, 500 go to m_drop, m_written jumps to 1,500 and
    // the full lead of 22,050 is wanted.
    if (m_played > m_written) {
        m_drop += m_played - m_written;
        m_written = m_played;
    }
    const std::uint64_t ahead = m_written - m_played;
    return ahead >= kLeadFrames ? 0 : static_cast<std::size_t>(kLeadFrames - ahead);
}

void MovieAudioVoice::Write(const std::int16_t* frames, std::size_t count)
{
    const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(m_drop, count));
    m_drop -= skip;
    WriteRing(frames + skip * kChannels, count - skip);
}

void MovieAudioVoice::WriteSilence(std::size_t count) { WriteRing(nullptr, count); }

void MovieAudioVoice::WriteRing(const std::int16_t* frames, std::size_t count)
{
    // Never more than the ring minus what is still to be heard.
    const std::uint64_t ahead = m_written > m_played ? m_written - m_played : 0;
    const std::uint64_t room = ahead >= kRingFrames ? 0 : kRingFrames - ahead;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
    if (!m_buffer || count == 0)
        return;
    // 50,000 frames written give frame 5,900 of the ring, byte 23,600.
    const auto offset = static_cast<DWORD>((m_written % kRingFrames) * kFrameBytes);
    const auto bytes = static_cast<DWORD>(count * kFrameBytes);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (FAILED(m_buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0)))
        return;
    if (frames) {
        std::memcpy(p1, frames, n1);
        // A write across the ring's end comes back from Lock in two pieces; the second goes on n1
        // bytes into the source.
        if (p2)
            std::memcpy(p2, reinterpret_cast<const std::uint8_t*>(frames) + n1, n2);
    } else {
        std::memset(p1, 0, n1);
        if (p2)
            std::memset(p2, 0, n2);
    }
    m_buffer->Unlock(p1, n1, p2, n2);
    m_written += count;
}

std::int64_t MovieAudioVoice::Now()
{
    UpdatePlayed();
    std::int64_t now = static_cast<std::int64_t>(m_played) * kMovieTimeUnitsPerSecond / kRate;
    if (m_playing)
        now += static_cast<std::int64_t>(static_cast<std::uint32_t>(CurrentClock().NowMs() - m_stepMs)) * 10'000;
    // A cursor step restarts the added milliseconds at zero, so the sum can fall below an earlier
    // answer; the maximum holds it.
    m_lastNow = std::max(m_lastNow, now);
    return m_lastNow;
}

}  // namespace platform
