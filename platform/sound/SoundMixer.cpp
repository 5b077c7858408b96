/*
 * Validates and creates secondary buffers, keeps them as a list of voices, and mixes the playing
 * ones into 16-bit stereo. CreateBuffer attaches each new buffer to the list; Render sums the
 * voices into a float accumulator chunk by chunk and converts each chunk to integers. The list and
 * the accumulator are touched only under the mutex.
 */
#include "platform/sound/SoundMixer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sound/MixerSoundBuffer.h"

namespace platform {

namespace {

// Frames mixed per pass: the float accumulator of one pass stays in cache.
constexpr std::size_t kChunkFrames = 512;

HRESULT CheckSecondary(const DSBUFFERDESC& desc)
{
    const WAVEFORMATEX* f = desc.lpwfxFormat;
    if (!f)
        return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM)
        return DSERR_BADFORMAT;
    if (f->nChannels < 1 || f->nChannels > 2 || (f->wBitsPerSample != 8 && f->wBitsPerSample != 16))
        return DSERR_BADFORMAT;
    // The frame size must match the layout: 16-bit stereo gives 2 * 16 / 8 = 4 bytes.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8)
        return DSERR_BADFORMAT;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    // The byte rate of a PCM record follows from its layout; a record that
    // says otherwise comes from a damaged file.
    if (f->nAvgBytesPerSec != f->nBlockAlign * f->nSamplesPerSec)
        return DSERR_INVALIDPARAM;
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX ||
        desc.dwBufferBytes < f->nBlockAlign)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

// Rounds to nearest and saturates, as the sum of voices may exceed 16 bits.
void ToInt16(const float* in, std::int16_t* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight samples per step: two groups of four are rounded to 32-bit integers, then packed with
    // saturation, so 40000 becomes 32767. The scalar loop below finishes the remaining samples, or
    // does all of them without SSE2.
    for (; i + 8 <= count; i += 8) {
        const __m128i lo = _mm_cvtps_epi32(_mm_loadu_ps(in + i));
        const __m128i hi = _mm_cvtps_epi32(_mm_loadu_ps(in + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
    }
#endif
    for (; i < count; ++i)
        out[i] = static_cast<std::int16_t>(std::lrintf(std::clamp(in[i], -32768.0f, 32767.0f)));
}

} // namespace

std::shared_ptr<SoundMixer> SoundMixer::Create(DWORD rate)
{
    return std::shared_ptr<SoundMixer>(new SoundMixer(rate ? rate : kDefaultRate));
}

float SoundMixer::VolumeToGain(LONG volume)
{
    if (volume <= DSBVOLUME_MIN)
        return 0.0f;
    if (volume >= DSBVOLUME_MAX)
        return 1.0f;
    // For example, -2000 (20 dB down) gives 10^-1 = 0.1, and -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

void SoundMixer::PanToGains(LONG pan, float* left, float* right)
{
    *left = 1.0f;
    *right = 1.0f;
    // The magnitude of the pan is used as a negative volume for the far side: pan 2000 leaves
    // right at 1.0 and sets left to 0.1.
    if (pan > 0)
        *left = VolumeToGain(-pan);
    else if (pan < 0)
        *right = VolumeToGain(pan);
}

HRESULT SoundMixer::CreateBuffer(const DSBUFFERDESC& desc, SoundBuffer** buffer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    const HRESULT hr = CheckSecondary(desc);
    if (FAILED(hr))
        return hr;
    MixerSoundBuffer* made = nullptr;
    try {
        made = new MixerSoundBuffer(shared_from_this(), desc);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    // Attached only once fully constructed, since Render may run on the audio thread and pick up
    // the voice at once.
    Attach(made);
    *buffer = made;
    return DS_OK;
}

std::size_t SoundMixer::GetVoiceCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_voices.size();
}

void SoundMixer::Attach(MixerSoundBuffer* voice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.push_back(voice);
}

void SoundMixer::Detach(MixerSoundBuffer* voice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

void SoundMixer::Render(std::int16_t* out, std::size_t frames)
{
    // Held for the whole call, so once Detach has returned, Render no longer uses that voice.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accum.resize(kChunkFrames * 2);
    float* accum = m_accum.data();
    while (frames > 0) {
        // A request for 1200 frames is mixed in passes of 512, 512 and 176.
        const std::size_t n = std::min(frames, kChunkFrames);
        std::fill(accum, accum + n * 2, 0.0f);
        for (MixerSoundBuffer* voice : m_voices) {
            if (voice->m_playing)
                voice->MixInto(accum, n);
        }
        ToInt16(accum, out, n * 2);
        out += n * 2;
        frames -= n;
    }
}

} // namespace platform
