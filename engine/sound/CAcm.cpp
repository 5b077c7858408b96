/*
 * Turns a whole sound into PCM in two steps. Open finds the audio inside raw MP3 data and hands it
 * to OpenStream, which decodes everything at once into m_pcm; Convert then only copies the result
 * out. PCM input is not decoded or copied on opening: m_pSrcData points at the caller's bytes,
 * which must stay alive until Convert has run. m_open is set last, so a failed decode leaves the
 * object closed.
 */
#include "engine/sound/CAcm.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/sound/CMp3Header.h"
#include "engine/sound/CRiffWave.h"

CAcm::CAcm() = default;

CAcm::~CAcm()
{
    Close();
}

int CAcm::ReadMp3Header(const BYTE* data, DWORD size, DWORD* offset, DWORD* length, DWORD* frameLength)
{
    CMp3Header header;
    const int r = header.Parse(data, size);
    if (r != CMp3Header::kOk)
        return r;
    m_mp3Format = header.BuildFormat();
    // The decoder is fed from the first frame's own header on, so that it
    // sees the encoder's info frame and trims the encoder's delay and
    // padding; the ID3v1 trailer is never fed.
    *offset = header.GetFrameOffset();
    *length = header.GetAudioLength();
    *frameLength = header.GetFrameLength();
    return 0;
}

int CAcm::Open(const BYTE* data, DWORD size)
{
    Close();
    DWORD offset = 0;
    DWORD length = 0;
    DWORD frameLength = 0;
    const int r = ReadMp3Header(data, size, &offset, &length, &frameLength);
    if (r != 0)
        return r;
    return OpenStream(&m_mp3Format.wfx, data + offset, length);
}

int CAcm::OpenStream(const CRiffWave& wave)
{
    return OpenStream(&wave.GetFormat(), wave.GetFormatExtra(), wave.GetFormatExtraSize(), wave.GetData(),
                      wave.GetDataSize());
}

int CAcm::OpenStream(const WAVEFORMATEX* source, const BYTE* extra, DWORD extraSize, const BYTE* data, DWORD size)
{
    if (source == nullptr)
        return 1;
    // Copied before Close, which clears m_destFormat: source may be the pointer this object's own
    // GetDestFormat returned.
    const WAVEFORMATEX src = *source;
    Close();
    if (data == nullptr && size != 0)
        return 2;

    WAVEFORMATEX dest;
    if (!CPcmConverter::SuggestFormat(src, extraSize >= src.cbSize, &dest))
        return 1;
    m_srcFormat = src;
    m_pSrcFormat = &m_srcFormat;
    m_pSrcData = data;
    m_srcSize = size;

    std::uint64_t produced = 0;
    if (src.wFormatTag == WAVE_FORMAT_PCM) {
        // PCM to PCM is the identity: Convert copies the source itself.
        produced = size;
    } else if (CPcmConverter::IsOtherConvertible(src.wFormatTag)) {
        if (!CPcmConverter::DecodeOther(src, extra, extraSize, data, size, m_pcm, &dest)) {
            Close();
            return 2;
        }
        produced = m_pcm.size();
    } else {
        if (m_converter.Open(src) != 0) {
            Close();
            return 2;
        }
        // Room for the whole sound up front: the compressed rate says how
        // long it is, near enough.
        if (src.nAvgBytesPerSec != 0) {
            // The product is taken in 64 bits because size times a byte rate soon passes 32. For
            // example, 16000 bytes at 16000 bytes per second, going to 176400, guess 176400 and
            // reserve 176400 + 22050 + 65536 = 263986. The cap of 1 << 30 bounds only this
            // reservation, not the decoded size.
            const std::uint64_t guess = static_cast<std::uint64_t>(size) * dest.nAvgBytesPerSec / src.nAvgBytesPerSec;
            m_pcm.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(guess + guess / 8 + 65536, 1u << 30)));
        }
        m_converter.ConvertAll(data, size, m_pcm);
        m_converter.Close();
        produced = m_pcm.size();
    }
    if (produced > std::numeric_limits<DWORD>::max()) {
        Close();
        return 3;
    }
    // An empty source also ends here, since null data with size 0 passes the earlier check.
    if (produced == 0) {
        Close();
        return 4;
    }
    m_destFormat = dest;
    m_destSize = static_cast<DWORD>(produced);
    m_open = true;
    return 0;
}

int CAcm::Convert(BYTE* target)
{
    if (!m_open)
        return 1;
    if (target == nullptr)
        return 3;
    // Nothing is used up, so Convert may be called again until Close; target needs room for
    // m_destSize bytes each time.
    const BYTE* from = m_srcFormat.wFormatTag == WAVE_FORMAT_PCM ? m_pSrcData : m_pcm.data();
    std::memcpy(target, from, m_destSize);
    m_convertedSize = m_destSize;
    return 0;
}

void CAcm::Close()
{
    m_converter.Close();
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<BYTE>().swap(m_pcm);
    m_pSrcFormat = nullptr;
    m_pSrcData = nullptr;
    m_srcSize = 0;
    m_destFormat = WAVEFORMATEX{};
    m_destSize = 0;
    m_convertedSize = 0;
    m_open = false;
}
