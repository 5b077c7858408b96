/*
 * Reads MPEG audio frame headers straight from the bytes, without a decoder. Parse handles the
 * start of a raw MP3 file: it steps over an ID3v2 tag, accepts an MPEG-1 header and fills the
 * fields from which BuildFormat makes a wave format. FrameLengthAt keeps no state and works apart
 * from Parse; CMp3 sizes its blocks with it for MP3 inside RIFF.
 */
#include "engine/sound/CMp3Header.h"

#include <cstring>

#include "platform/win/DebugOutput.h"

namespace {

// kbit/s by bit-rate index; index 0 (free format) and 15 (bad) are refused.
constexpr WORD kMpeg1Rates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
constexpr WORD kMpeg2Rates[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr DWORD kMpeg1SampleRates[3] = {44100, 48000, 32000};

} // namespace

// The fields are reset first and filled only after the last check, so a refusal leaves them zero.
int CMp3Header::Parse(const BYTE* data, DWORD size)
{
    *this = CMp3Header{};
    // The tag bytes up to 9 and the trailer test at size - 128 rely on this minimum.
    if (data == nullptr || size <= kMinSize)
        return kTooSmall;
    DWORD offset = 0;
    if (std::memcmp(data, "ID3", 3) == 0) {
        // Bytes 6-9 hold the tag's size, 7 bits each, most significant first.
        const DWORD tag = (static_cast<DWORD>(data[6] & 0x7F) << 21) | (static_cast<DWORD>(data[7] & 0x7F) << 14) |
                          (static_cast<DWORD>(data[8] & 0x7F) << 7) | static_cast<DWORD>(data[9] & 0x7F);
        offset = 10 + tag;
        if (offset >= size || size - offset <= kMinSize)
            return kTagTooLarge;
    }
    const BYTE* h = data + offset;
    if (h[0] != 0xFF)
        return kNoSync;
    // The mask covers the last three sync bits and both version bits, which are 11 for MPEG-1.
    if ((h[1] & 0xF8) != 0xF8)
        return kNotMpeg1;
    // Layer bits count backwards: 3 is layer I, 1 is layer III, and the reserved 0 gives 4.
    const int layer = 4 - ((h[1] >> 1) & 3);
    if (layer == 4) {
        platform::DebugOutput("CAcm::Open MP3が無効なレイヤ");
        return kBadLayer;
    }
    const int rateIndex = (h[2] >> 2) & 3;
    const int bitIndex = h[2] >> 4;
    if (rateIndex == 3 || kMpeg1Rates[layer - 1][bitIndex] == 0)
        return kNotMpeg1;

    m_layer = layer;
    m_kbps = kMpeg1Rates[layer - 1][bitIndex];
    m_rate = kMpeg1SampleRates[rateIndex];
    m_channels = (h[3] >> 6) == 3 ? 1 : 2;
    // Whole division, padding left out: 128 kbit/s at 44100 Hz gives 18432000 / 44100 = 417.
    m_frameLength = 144000 * m_kbps / m_rate;
    m_frameOffset = offset;
    DWORD end = size;
    if (std::memcmp(data + size - 128, "TAG", 3) == 0) {
        m_id3v1 = true;
        end -= 128;
    }
    m_audioLength = end > offset ? end - offset : 0;
    return kOk;
}

MPEGLAYER3WAVEFORMAT CMp3Header::BuildFormat() const
{
    MPEGLAYER3WAVEFORMAT f;
    f.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    f.wfx.nChannels = m_channels;
    f.wfx.nSamplesPerSec = m_rate;
    f.wfx.nAvgBytesPerSec = m_kbps * 1000 / 8;
    f.wfx.nBlockAlign = 1;
    f.wfx.wBitsPerSample = 0;
    f.wfx.cbSize = 12;
    f.wID = MPEGLAYER3_ID_MPEG;
    f.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    f.nBlockSize = static_cast<WORD>(m_frameLength);
    f.nFramesPerBlock = 1;
    f.nCodecDelay = 1393;
    return f;
}

DWORD CMp3Header::FrameLengthAt(const BYTE* p, DWORD size)
{
    if (p == nullptr || size < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (p[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layerBits = (p[1] >> 1) & 3;
    const int rateIndex = (p[2] >> 2) & 3;
    const int bitIndex = p[2] >> 4;
    if (version == 1 || layerBits == 0 || rateIndex == 3)
        return 0;
    const int layer = 4 - layerBits;
    const DWORD kbps = version == 3 ? kMpeg1Rates[layer - 1][bitIndex] : kMpeg2Rates[layer == 1 ? 0 : 1][bitIndex];
    if (kbps == 0)
        return 0;
    DWORD rate = kMpeg1SampleRates[rateIndex];
    if (version == 2)
        rate /= 2;
    else if (version == 0)
        rate /= 4;
    const DWORD padding = (p[2] >> 1) & 1;
    if (layer == 1)
        return (12 * kbps * 1000 / rate + padding) * 4;
    // These frames carry 576 samples instead of 1152, hence 72 for 144: 64 kbit/s at 22050 Hz
    // gives 208.
    if (layer == 3 && version != 3)
        return 72 * kbps * 1000 / rate + padding;
    return 144 * kbps * 1000 / rate + padding;
}
