/*
 * Holds one voice's samples as floats and lets callers edit them as bytes. Lock copies the asked
 * range, wrapping at the end of the ring, into a staging vector, and Unlock converts the bytes
 * back. The public methods that touch position, gains or samples take the mixer's mutex
 * themselves, while MixInto and its helpers rely on the caller holding it. Mixing steps a 32.32
 * position through the samples, interpolates linearly between frames, adds into a stereo
 * accumulator, and wraps or stops the voice at the end.
 */
#include "platform/sound/MixerSoundBuffer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// One whole frame in 32.32. A step equal to it means the buffer and the mixer run at the same
// rate.
constexpr std::uint64_t kOne = std::uint64_t(1) << 32;
// Turns the low 32 bits of a position into a fraction of a frame: 0x80000000 gives 0.5.
constexpr float kFracScale = 1.0f / 4294967296.0f;


} // namespace

// The descriptor must be valid already: its format is dereferenced, and the block alignment and
// sample size are divisors. Some initialisers read m_mixer and m_sampleBytes, so those must stay
// declared before the members that use them. A 22,050 Hz buffer on a 44,100 Hz mixer gets a step
// of 0x80000000, half a source frame per output frame.
MixerSoundBuffer::MixerSoundBuffer(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC& desc)
    : m_mixer(std::move(mixer)),
      m_caps(desc.dwFlags),
      m_format(*desc.lpwfxFormat),
      m_size(desc.dwBufferBytes),
      m_frames(desc.dwBufferBytes / desc.lpwfxFormat->nBlockAlign),
      m_lead(std::max<DWORD>(1, desc.lpwfxFormat->nSamplesPerSec * SoundMixer::kWriteLeadMs / 1000)),
      m_step((std::uint64_t(desc.lpwfxFormat->nSamplesPerSec) << 32) / m_mixer->GetRate()),
      m_sampleBytes(desc.lpwfxFormat->wBitsPerSample / 8),
      m_samples(desc.dwBufferBytes / m_sampleBytes, 0.0f)
{
}

std::uint8_t MixerSoundBuffer::ReadByte(DWORD offset) const
{
    const DWORD i = offset / m_sampleBytes;
    // A 16-bit buffer of 5 bytes has two samples, so offset 4 maps to index 2, past the end, and
    // means the tail byte.
    if (i >= m_samples.size())
        return m_tail;
    const int v = static_cast<int>(m_samples[i]);
    // Undoes the scaling in WriteByte: byte 200 is stored as (200 - 128) * 256 = 18432, and 18432
    // / 256 + 128 is 200 again.
    if (m_sampleBytes == 1)
        return static_cast<std::uint8_t>(v / 256 + 128);
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    return static_cast<std::uint8_t>((offset & 1) ? u >> 8 : u & 0xFF);
}

void MixerSoundBuffer::WriteByte(DWORD offset, std::uint8_t value)
{
    const DWORD i = offset / m_sampleBytes;
    if (i >= m_samples.size()) {
        m_tail = value;
        return;
    }
    if (m_sampleBytes == 1) {
        m_samples[i] = static_cast<float>((static_cast<int>(value) - 128) * 256);
        return;
    }
    // Replaces one half of the sample and keeps the other: writing 0xAB at the odd offset of
    // 0x1234 gives 0xAB34, which is negative once read as signed.
    auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(m_samples[i]));
    u = (offset & 1) ? static_cast<std::uint16_t>((u & 0x00FF) | (value << 8))
                     : static_cast<std::uint16_t>((u & 0xFF00) | value);
    m_samples[i] = static_cast<float>(static_cast<std::int16_t>(u));
}

// A streaming voice locks and fills a good part of its ring many times a
// second: the bytes of whole 16-bit samples move as samples, with the
// same values ReadByte and WriteByte give byte by byte.
void MixerSoundBuffer::ReadBytes(DWORD offset, std::uint8_t* out, DWORD count) const
{
    DWORD i = 0;
    if (m_sampleBytes == 2) {
        // An odd offset starts on the high byte of a sample; taking it singly puts the rest on a
        // sample boundary. Six bytes from offset 3 are byte 3 alone, samples 2 and 3 whole, then
        // byte 8 in the last loop.
        if (offset & 1 && i < count) {
            out[i] = ReadByte(offset + i);
            ++i;
        }
        const std::size_t first = (offset + i) / 2;
        // Also bounded by the samples left, so the odd tail byte is never taken for half a sample.
        // The comparison keeps the unsigned subtraction from wrapping when first is past the end.
        const std::size_t whole = std::min<std::size_t>(
            (count - i) / 2, m_samples.size() > first ? m_samples.size() - first : 0);
        std::size_t k = 0;
#if defined(__SSE2__)
        // Eight at a time; every sample holds a 16-bit value, so the
        // saturating pack keeps it as the casts below do.
        const float* from = m_samples.data() + first;
        for (; k + 8 <= whole; k += 8, i += 16) {
            const __m128i lo = _mm_cvttps_epi32(_mm_loadu_ps(from + k));
            const __m128i hi = _mm_cvttps_epi32(_mm_loadu_ps(from + k + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
        }
#endif
        for (; k < whole; ++k, i += 2) {
            const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<int>(m_samples[first + k])));
            out[i] = static_cast<std::uint8_t>(u & 0xFF);
            out[i + 1] = static_cast<std::uint8_t>(u >> 8);
        }
    }
    // Takes what is left: the low half of a split sample, the tail byte, or the whole range of an
    // 8-bit buffer.
    for (; i < count; ++i)
        out[i] = ReadByte(offset + i);
}

void MixerSoundBuffer::WriteBytes(DWORD offset, const std::uint8_t* in, DWORD count)
{
    DWORD i = 0;
    if (m_sampleBytes == 2) {
        // Split as in ReadBytes. The single bytes go through WriteByte, which keeps the half of a
        // sample that lies outside the range.
        if (offset & 1 && i < count) {
            WriteByte(offset + i, in[i]);
            ++i;
        }
        const std::size_t first = (offset + i) / 2;
        const std::size_t whole = std::min<std::size_t>(
            (count - i) / 2, m_samples.size() > first ? m_samples.size() - first : 0);
        std::size_t k = 0;
#if defined(__SSE2__)
        float* to = m_samples.data() + first;
        for (; k + 8 <= whole; k += 8, i += 16) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // Sign-extended to 32 bits: each word into a lane's top half, shifted down.
            _mm_storeu_ps(to + k, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16)));
            _mm_storeu_ps(to + k + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16)));
        }
#endif
        for (; k < whole; ++k, i += 2) {
            const auto u = static_cast<std::uint16_t>(in[i] | (in[i + 1] << 8));
            m_samples[first + k] = static_cast<float>(static_cast<std::int16_t>(u));
        }
    }
    for (; i < count; ++i)
        WriteByte(offset + i, in[i]);
}

// Detaches while the samples still exist, since members are destroyed only after this body.
MixerSoundBuffer::~MixerSoundBuffer() { m_mixer->Detach(this); }

// There is no reference count: one call ends the object.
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

// The position is left alone, so a stopped voice resumes where it was, and one that ran to its end
// starts again from 0. On a playing voice this only changes the looping flag.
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
    // Rounds down to a whole frame. The clamp matters when the size isn't a multiple of the frame:
    // 10 bytes of 4-byte frames hold 2 frames, and position 9 would give frame 2.
    const DWORD frame = std::min<DWORD>(position / m_format.nBlockAlign, m_frames - 1);
    m_pos = std::uint64_t(frame) << 32;
    return DS_OK;
}

HRESULT MixerSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    const DWORD frame = PlayFrame();
    // The write cursor leads only while playing, and wraps: with 1000 frames and a lead of 100,
    // play frame 950 gives write frame 50.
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
    // Replaces the caller's offset with the write cursor, worked out as in GetCurrentPosition.
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        const DWORD frame = PlayFrame();
        offset = (m_playing ? (frame + m_lead) % m_frames : frame) * m_format.nBlockAlign;
    }
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = m_size;
    if (offset >= m_size || bytes == 0 || bytes > m_size)
        return DSERR_INVALIDPARAM;
    // A range past the end continues at the start: 300 bytes from offset 900 of a 1000-byte buffer
    // split into 100 and 200. The second pair of pointers is required only then.
    const DWORD first = std::min(bytes, m_size - offset);
    const DWORD second = bytes - first;
    if (second && (!ptr2 || !bytes2))
        return DSERR_INVALIDPARAM;
    // Filled with the current contents, so bytes the caller doesn't touch go back unchanged. The
    // pointers handed out stay good until Unlock because a second Lock is refused before it could
    // resize this.
    m_staging.resize(bytes);
    std::uint8_t* out = m_staging.data();
    ReadBytes(offset, out, first);
    ReadBytes(0, out + first, second);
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
    // The pointers must be those Lock gave, but the counts may be smaller, and only that many
    // bytes are written back. A rejected call leaves the lock open, so it can be tried again.
    if (!m_locked || ptr1 != m_staging.data() || bytes1 > m_lockBytes1)
        return DSERR_INVALIDPARAM;
    if (ptr2 && (ptr2 != m_staging.data() + m_lockBytes1 || bytes2 > m_lockBytes2))
        return DSERR_INVALIDPARAM;
    const std::uint8_t* in = m_staging.data();
    WriteBytes(m_lockOffset, in, bytes1);
    if (ptr2)
        WriteBytes(0, in + m_lockBytes1, bytes2);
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
    // Done under the same lock as the change, so a mixing pass never runs with half-updated gains.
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

// The step, frame count and sample width are constants derived from the format at construction, so
// it can't change later.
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

// Moves the cursor without reading samples. A looping voice of 100 frames at frame 90, advanced 64
// at step one, lands on 154 % 100 = 54; the modulo also covers several laps. A voice playing once
// stops and rewinds.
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
    // A silent voice must still move, or its cursors would freeze and a voice playing once would
    // never end.
    if (m_gainLeft == 0.0f && m_gainRight == 0.0f) {
        Advance(frames);
        return;
    }
    if (m_format.nChannels == 2)
        MixFrames<2>(accum, frames);
    else
        MixFrames<1>(accum, frames);
}

template <int Channels>
void MixerSoundBuffer::MixFrames(float* accum, std::size_t frames)
{
    const float* data = m_samples.data();
    const float gl = m_gainLeft;
    const float gr = m_gainRight;
    const std::uint64_t step = m_step;
    const DWORD count = m_frames;
    // For mono this is 0, so both sides read the same sample.
    constexpr int kRight = Channels == 2 ? 1 : 0;

    std::size_t o = 0;
    // Each turn handles the longest run that one path can take: frame-aligned at equal rates,
    // interpolated inside the buffer, or the single last frame.
    while (o < frames) {
        const DWORD idx = PlayFrame();
        if (idx >= count) {
            if (m_looping) {
                // Subtracting the length, rather than setting 0, keeps the fraction, so the loop
                // doesn't drift. If the position is still past the end, the next turn subtracts
                // again.
                m_pos -= std::uint64_t(count) << 32;
                continue;
            }
            m_playing = false;
            m_pos = 0;
            return;
        }
        if (step == kOne && (m_pos & 0xFFFFFFFFu) == 0) {
            // Same rate and on a frame: a plain scaled add.
            const std::size_t n = std::min<std::size_t>(frames - o, count - idx);
            const float* d = data + std::size_t(idx) * Channels;
            float* a = accum + o * 2;
            std::size_t k = 0;
#if defined(__SSE2__)
            if constexpr (Channels == 2) {
                // Two frames at a time, the same products and sums.
                const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
                for (; k + 2 <= n; k += 2)
                    _mm_storeu_ps(a + 2 * k,
                                  _mm_add_ps(_mm_loadu_ps(a + 2 * k), _mm_mul_ps(_mm_loadu_ps(d + 2 * k), gains)));
            }
#endif
            for (; k < n; ++k) {
                a[2 * k] += d[k * Channels] * gl;
                a[2 * k + 1] += d[k * Channels + kRight] * gr;
            }
            o += n;
            m_pos += std::uint64_t(n) << 32;
            continue;
        }
        // The start of the last frame. The run below rounds its length up, counting the positions
        // before this limit: with 2.5 frames to go at step one it takes 3, the last still half a
        // frame short.
        const std::uint64_t limit = std::uint64_t(count - 1) << 32;
        if (m_pos < limit) {
            // Both neighbours of every position lie inside the buffer.
            const std::size_t n = std::min<std::size_t>(frames - o, (limit - m_pos + step - 1) / step);
            std::uint64_t pos = m_pos;
            float* a = accum + o * 2;
            for (std::size_t k = 0; k < n; ++k) {
                const float* d = data + std::size_t(pos >> 32) * Channels;
                const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFracScale;
                a[2 * k] += (d[0] + (d[Channels] - d[0]) * f) * gl;
                a[2 * k + 1] += (d[kRight] + (d[Channels + kRight] - d[kRight]) * f) * gr;
                pos += step;
            }
            m_pos = pos;
            o += n;
            continue;
        }
        // The last frame: its neighbour is the first frame when the buffer
        // loops, else it holds its own value.
        const float f = static_cast<float>(static_cast<std::uint32_t>(m_pos)) * kFracScale;
        const float* d0 = data + std::size_t(count - 1) * Channels;
        const float* d1 = m_looping ? data : d0;
        accum[o * 2] += (d0[0] + (d1[0] - d0[0]) * f) * gl;
        accum[o * 2 + 1] += (d0[kRight] + (d1[kRight] - d0[kRight]) * f) * gr;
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
