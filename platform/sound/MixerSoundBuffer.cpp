#include "platform/sound/MixerSoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kOne = std::uint64_t(1) << 32;
constexpr float kFracScale = 1.0f / 4294967296.0f;

inline float ToFloat(std::int16_t s) { return static_cast<float>(s); }
inline float ToFloat(std::uint8_t s) { return static_cast<float>((static_cast<int>(s) - 128) * 256); }

template <typename Sample>
Sample LoadSample(const std::uint8_t* p)
{
    Sample s;
    std::memcpy(&s, p, sizeof s);
    return s;
}

} // namespace

MixerSoundBuffer::MixerSoundBuffer(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC& desc)
    : m_mixer(std::move(mixer)),
      m_caps(desc.dwFlags),
      m_format(*desc.lpwfxFormat),
      m_size(desc.dwBufferBytes),
      m_frames(desc.dwBufferBytes / desc.lpwfxFormat->nBlockAlign),
      m_lead(std::max<DWORD>(1, desc.lpwfxFormat->nSamplesPerSec * SoundMixer::kWriteLeadMs / 1000)),
      m_step((std::uint64_t(desc.lpwfxFormat->nSamplesPerSec) << 32) / m_mixer->GetRate()),
      m_data(desc.dwBufferBytes, desc.lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0x00)
{
}

MixerSoundBuffer::~MixerSoundBuffer() { m_mixer->Detach(this); }

DWORD MixerSoundBuffer::Release()
{
    delete this;
    return 0;
}

HRESULT MixerSoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    *status = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT MixerSoundBuffer::Play(DWORD, DWORD, DWORD flags)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    m_playing = true;
    return DS_OK;
}

HRESULT MixerSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_playing = false;
    return DS_OK;
}

HRESULT MixerSoundBuffer::SetCurrentPosition(DWORD position)
{
    if (position >= m_size)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    const DWORD frame = std::min<DWORD>(position / m_format.nBlockAlign, m_frames - 1);
    m_pos = std::uint64_t(frame) << 32;
    return DS_OK;
}

HRESULT MixerSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    const DWORD frame = PlayFrame();
    const DWORD ahead = m_playing ? (frame + m_lead) % m_frames : frame;
    if (play)
        *play = frame * m_format.nBlockAlign;
    if (write)
        *write = ahead * m_format.nBlockAlign;
    return DS_OK;
}

HRESULT MixerSoundBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                               DWORD flags)
{
    if (!ptr1 || !bytes1)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    if (m_locked)
        return DSERR_INVALIDCALL;
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        const DWORD frame = PlayFrame();
        offset = (m_playing ? (frame + m_lead) % m_frames : frame) * m_format.nBlockAlign;
    }
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = m_size;
    if (offset >= m_size || bytes == 0 || bytes > m_size)
        return DSERR_INVALIDPARAM;
    const DWORD first = std::min(bytes, m_size - offset);
    const DWORD second = bytes - first;
    if (second && (!ptr2 || !bytes2))
        return DSERR_INVALIDPARAM;
    m_staging.resize(bytes);
    std::memcpy(m_staging.data(), m_data.data() + offset, first);
    if (second)
        std::memcpy(m_staging.data() + first, m_data.data(), second);
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes1 = first;
    m_lockBytes2 = second;
    *ptr1 = m_staging.data();
    *bytes1 = first;
    if (ptr2)
        *ptr2 = second ? m_staging.data() + first : nullptr;
    if (bytes2)
        *bytes2 = second;
    return DS_OK;
}

HRESULT MixerSoundBuffer::Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    if (!m_locked || ptr1 != m_staging.data() || bytes1 > m_lockBytes1)
        return DSERR_INVALIDPARAM;
    if (ptr2 && (ptr2 != m_staging.data() + m_lockBytes1 || bytes2 > m_lockBytes2))
        return DSERR_INVALIDPARAM;
    std::memcpy(m_data.data() + m_lockOffset, m_staging.data(), bytes1);
    if (ptr2)
        std::memcpy(m_data.data(), m_staging.data() + m_lockBytes1, bytes2);
    m_locked = false;
    return DS_OK;
}

HRESULT MixerSoundBuffer::SetVolume(LONG volume)
{
    if (!(m_caps & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_volume = volume;
    UpdateGains();
    return DS_OK;
}

HRESULT MixerSoundBuffer::GetVolume(LONG* volume)
{
    if (!(m_caps & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (!volume)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    *volume = m_volume;
    return DS_OK;
}

HRESULT MixerSoundBuffer::SetPan(LONG pan)
{
    if (!(m_caps & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_pan = pan;
    UpdateGains();
    return DS_OK;
}

HRESULT MixerSoundBuffer::GetPan(LONG* pan)
{
    if (!(m_caps & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (!pan)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    *pan = m_pan;
    return DS_OK;
}

HRESULT MixerSoundBuffer::SetFormat(const WAVEFORMATEX*) { return DSERR_INVALIDCALL; }

HRESULT MixerSoundBuffer::GetFormat(WAVEFORMATEX* format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    *format = m_format;
    return DS_OK;
}

HRESULT MixerSoundBuffer::Restore() { return DS_OK; }

void MixerSoundBuffer::UpdateGains()
{
    float left = 1.0f;
    float right = 1.0f;
    SoundMixer::PanToGains(m_pan, &left, &right);
    const float gain = SoundMixer::VolumeToGain(m_volume);
    m_gainLeft = gain * left;
    m_gainRight = gain * right;
}

void MixerSoundBuffer::Advance(std::size_t frames)
{
    const std::uint64_t end = std::uint64_t(m_frames) << 32;
    const std::uint64_t pos = m_pos + m_step * frames;
    if (pos < end) {
        m_pos = pos;
    } else if (m_looping) {
        m_pos = pos % end;
    } else {
        m_playing = false;
        m_pos = 0;
    }
}

void MixerSoundBuffer::MixInto(float* accum, std::size_t frames)
{
    if (m_gainLeft == 0.0f && m_gainRight == 0.0f) {
        Advance(frames);
        return;
    }
    const bool wide = m_format.wBitsPerSample == 16;
    if (m_format.nChannels == 2)
        wide ? MixFrames<std::int16_t, 2>(accum, frames) : MixFrames<std::uint8_t, 2>(accum, frames);
    else
        wide ? MixFrames<std::int16_t, 1>(accum, frames) : MixFrames<std::uint8_t, 1>(accum, frames);
}

template <typename Sample, int Channels>
void MixerSoundBuffer::MixFrames(float* accum, std::size_t frames)
{
    constexpr std::size_t kFrameBytes = sizeof(Sample) * Channels;
    const std::uint8_t* data = m_data.data();
    const float gl = m_gainLeft;
    const float gr = m_gainRight;
    const std::uint64_t step = m_step;
    const DWORD count = m_frames;

    auto frameAt = [&](DWORD i, float* l, float* r) {
        const std::uint8_t* p = data + std::size_t(i) * kFrameBytes;
        *l = ToFloat(LoadSample<Sample>(p));
        *r = Channels == 2 ? ToFloat(LoadSample<Sample>(p + sizeof(Sample))) : *l;
    };

    std::size_t o = 0;
    while (o < frames) {
        const DWORD idx = PlayFrame();
        if (idx >= count) {
            if (m_looping) {
                m_pos -= std::uint64_t(count) << 32;
                continue;
            }
            m_playing = false;
            m_pos = 0;
            return;
        }
        if (step == kOne && (m_pos & 0xFFFFFFFFu) == 0) {
            // Same rate and on a frame: a plain scaled copy.
            const std::size_t n = std::min<std::size_t>(frames - o, count - idx);
            float* a = accum + o * 2;
            for (std::size_t k = 0; k < n; ++k) {
                float l;
                float r;
                frameAt(idx + static_cast<DWORD>(k), &l, &r);
                a[2 * k] += l * gl;
                a[2 * k + 1] += r * gr;
            }
            o += n;
            m_pos += std::uint64_t(n) << 32;
            continue;
        }
        const std::uint64_t limit = std::uint64_t(count - 1) << 32;
        if (m_pos < limit) {
            // Both neighbours of every position lie inside the buffer.
            const std::size_t n = std::min<std::size_t>(frames - o, (limit - m_pos + step - 1) / step);
            std::uint64_t pos = m_pos;
            float* a = accum + o * 2;
            for (std::size_t k = 0; k < n; ++k) {
                const DWORD i = static_cast<DWORD>(pos >> 32);
                const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFracScale;
                float l0;
                float r0;
                float l1;
                float r1;
                frameAt(i, &l0, &r0);
                frameAt(i + 1, &l1, &r1);
                a[2 * k] += (l0 + (l1 - l0) * f) * gl;
                a[2 * k + 1] += (r0 + (r1 - r0) * f) * gr;
                pos += step;
            }
            m_pos = pos;
            o += n;
            continue;
        }
        // The last frame: its neighbour is the first frame when the buffer
        // loops, else it holds its own value.
        const float f = static_cast<float>(static_cast<std::uint32_t>(m_pos)) * kFracScale;
        float l0;
        float r0;
        float l1;
        float r1;
        frameAt(count - 1, &l0, &r0);
        frameAt(m_looping ? 0 : count - 1, &l1, &r1);
        accum[o * 2] += (l0 + (l1 - l0) * f) * gl;
        accum[o * 2 + 1] += (r0 + (r1 - r0) * f) * gr;
        m_pos += step;
        ++o;
    }
    // Leave the cursor inside the buffer for whoever asks before the next pass.
    if (PlayFrame() >= count) {
        if (m_looping) {
            m_pos -= std::uint64_t(count) << 32;
        } else {
            m_playing = false;
            m_pos = 0;
        }
    }
}

} // namespace platform
