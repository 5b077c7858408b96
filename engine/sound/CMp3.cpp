#include "engine/sound/CMp3.h"

#include <cstring>
#include <new>

#include "engine/sound/CMp3Header.h"
#include "engine/sound/CRiffWave.h"
#include "engine/util/CLogFile.h"
#include "platform/win/DebugOutput.h"

namespace {

// Source bytes per step for MP3 in RIFF when its first frame cannot be read.
constexpr DWORD kFallbackMpegBlock = 4096;
// The widest PCM frame a stream ring takes: 2 channels of 32 bits.
constexpr DWORD kMaxPcmAlign = 8;

} // namespace

CMp3::~CMp3()
{
    Close();
}

int CMp3::OpenStreaming(const BYTE* data, DWORD size)
{
    CCriticalSectionLock lock(m_lock);
    Close();
    if (data == nullptr || size == 0)
        return 2;
    std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[size]);
    if (!copy) {
        platform::DebugOutput("CSoundBuffer:CreateStreamSoundBuffer メモリたりまへん\n");
        return 2;
    }
    std::memcpy(copy.get(), data, size);
    const int r = Open(copy.get(), size);
    if (r == 0)
        m_ownedCopy = std::move(copy);
    return r;
}

int CMp3::Open(const BYTE* data, DWORD size)
{
    CCriticalSectionLock lock(m_lock);
    Close();
    if (data == nullptr || size == 0)
        return 2;
    int r = CRiffWave::IsRiffWave(data, size) ? OpenRiff(data, size) : OpenRaw(data, size);
    if (r == 0)
        r = StartRing();
    if (r != 0)
        Close();
    return r;
}

int CMp3::OpenRiff(const BYTE* data, DWORD size)
{
    CRiffWave wave;
    const int r = wave.Parse(data, size);
    if (r != CRiffWave::kOk)
        return r;
    m_riffFormat = wave.GetFormat();
    m_pSrcFormat = &m_riffFormat;
    const WAVEFORMATEX& fmt = m_riffFormat;
    WAVEFORMATEX dest;
    if (!CPcmConverter::SuggestFormat(fmt, wave.IsFormatComplete(), &dest))
        return 1;

    if (CPcmConverter::IsOtherConvertible(fmt.wFormatTag)) {
        // These decode whole at open; the ring then streams their PCM.
        if (!CPcmConverter::DecodeOther(fmt, wave.GetFormatExtra(), wave.GetFormatExtraSize(), wave.GetData(),
                                        wave.GetDataSize(), m_decoded, &dest))
            return 1;
        if (m_converter.Open(dest) != 0)
            return 1;
        m_srcStart = m_decoded.data();
        m_srcLength = static_cast<DWORD>(m_decoded.size());
        m_blockSize = kFramesPerBlock * dest.nBlockAlign;
    } else if (fmt.wFormatTag == WAVE_FORMAT_PCM) {
        if (fmt.nBlockAlign == 0 || fmt.nBlockAlign > kMaxPcmAlign)
            return 1;
        if (m_converter.Open(fmt) != 0)
            return 1;
        m_srcStart = wave.GetData();
        m_srcLength = wave.GetDataSize();
        // Whole frames, many at a time: a block of one frame would make
        // every refill thousands of conversions.
        m_blockSize = kFramesPerBlock * fmt.nBlockAlign;
    } else {
        if (m_converter.Open(fmt) != 0)
            return 1;
        m_srcStart = wave.GetData();
        m_srcLength = wave.GetDataSize();
        // MP3 in RIFF usually declares a block alignment of 1: feed ten
        // frames at a time as for raw MP3.
        const DWORD frame = CMp3Header::FrameLengthAt(m_srcStart, m_srcLength);
        m_blockSize = frame != 0 ? 10 * frame : kFallbackMpegBlock;
        if (m_blockSize < fmt.nBlockAlign)
            m_blockSize = fmt.nBlockAlign;
    }
    m_destFormat = dest;
    return 0;
}

int CMp3::OpenRaw(const BYTE* data, DWORD size)
{
    DWORD offset = 0;
    DWORD length = 0;
    DWORD frameLength = 0;
    if (ReadMp3Header(data, size, &offset, &length, &frameLength) != 0)
        return 1;
    m_pSrcFormat = &m_mp3Format.wfx;
    WAVEFORMATEX dest;
    if (!CPcmConverter::SuggestFormat(m_mp3Format.wfx, true, &dest) || m_converter.Open(m_mp3Format.wfx) != 0)
        return 1;
    m_srcStart = data + offset;
    m_srcLength = length;
    m_blockSize = 10 * frameLength;
    m_destFormat = dest;
    return 0;
}

int CMp3::StartRing()
{
    // No length check against the ring: a source shorter than the ring
    // simply ends early (the refill handles it), and short MP3s stream.
    m_destSize = kFramesPerBlock * m_destFormat.nBlockAlign;
    m_ringCapacity = kRingBlocks * m_destSize;
    if (m_blockSize == 0 || m_destSize == 0)
        return 1;
    m_ring.reset(new (std::nothrow) BYTE[m_ringCapacity]);
    if (!m_ring) {
        platform::DebugOutput("CSoundBuffer:CreateStreamSoundBuffer メモリたりまへん\n");
        return 1;
    }
    m_pSrcData = m_srcStart;
    m_srcSize = m_blockSize;
    m_open = true;
    m_valid = 0;
    m_ringRead = 0;
    m_srcPosition = 0;
    m_draining = false;
    Refill(0);
    // A source that decodes to nothing at all would only ever give silence
    // and a refill that works for nothing.
    if (m_valid == 0 && m_srcLength != 0) {
        EngineLog().Printf("CMp3::Open the first %u bytes give no sound: refused", static_cast<unsigned>(m_srcPosition));
        return 1;
    }
    return 0;
}

DWORD CMp3::DrainToRing(DWORD room)
{
    DWORD total = 0;
    while (total < room) {
        const DWORD write = (m_ringRead + m_valid) % m_ringCapacity;
        const DWORD span = m_ringCapacity - write;
        const DWORD want = room - total < span ? room - total : span;
        const DWORD n = m_converter.Drain(m_ring.get() + write, want);
        m_valid += n;
        total += n;
        if (n < want)
            break;
    }
    return total;
}

int CMp3::Refill(int loop)
{
    CCriticalSectionLock lock(m_lock);
    if (!m_open)
        return 3;
    for (;;) {
        const DWORD room = m_ringCapacity - m_valid;
        if (room < m_destSize)
            return 2;
        if (!m_draining) {
            const DWORD left = m_srcLength - m_srcPosition;
            const DWORD take = left < m_blockSize ? left : m_blockSize;
            m_converter.Feed(m_srcStart + m_srcPosition, take);
            m_srcPosition += take;
            m_lastTake = take;
            m_draining = true;
        }
        // Never more than the ring's room: what a block decodes beyond it
        // stays in the converter until the next refill.
        const DWORD produced = DrainToRing(room);
        if (!m_converter.NeedsInput())
            continue;
        m_draining = false;
        // Nothing after a change of rate can be decoded: the source ends
        // there, and the rest is never fed.
        const bool cut = m_converter.HasRateChanged();
        if (cut)
            EngineLog().Printf("CMp3::Refill the sample rate changes near byte %u: the rest is left out",
                               static_cast<unsigned>(m_srcPosition));
        // A short take, an empty one included, is the end of the source,
        // whatever its conversion produced.
        if (cut || m_lastTake < m_blockSize) {
            EngineLog().Printf("Mp3Fileの終端に来てるもよう");
            if (loop != 0) {
                m_srcPosition = 0;
                m_converter.Reset();
            }
            return 0;
        }
        if (produced == 0) {
            EngineLog().Printf("CMp3::Refill bytes %u-%u give no sound", static_cast<unsigned>(m_srcPosition - m_lastTake),
                               static_cast<unsigned>(m_srcPosition));
            return 3;
        }
    }
}

void CMp3::TakeFromRing(BYTE* target, DWORD count)
{
    DWORD done = 0;
    while (done < count) {
        const DWORD span = m_ringCapacity - m_ringRead;
        const DWORD n = count - done < span ? count - done : span;
        std::memcpy(target + done, m_ring.get() + m_ringRead, n);
        done += n;
        m_ringRead = (m_ringRead + n) % m_ringCapacity;
    }
    m_valid -= count;
    if (m_valid == 0)
        m_ringRead = 0;
}

int CMp3::CopyPcm(BYTE* target, DWORD count, int loop)
{
    CCriticalSectionLock lock(m_lock);
    if (!m_open) {
        if (count != 0)
            std::memset(target, 0, count);
        return kCopyEnded;
    }
    for (;;) {
        if (m_valid >= count) {
            TakeFromRing(target, count);
            return Refill(loop);
        }
        EngineLog().Printf("CMp3::CopyPcmで有効なバッファサイズより大きいサイズを要求された ValidSize %d demandSize %d",
                           static_cast<int>(m_valid), static_cast<int>(count));
        const DWORD n = m_valid;
        TakeFromRing(target, n);
        target += n;
        count -= n;
        Refill(loop);
        if (m_valid == 0 && loop != 0)
            Refill(loop);
        if (m_valid == 0) {
            std::memset(target, 0, count);
            return kCopyEnded;
        }
    }
}

void CMp3::Rewind()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_open)
        return;
    m_srcPosition = 0;
    m_valid = 0;
    m_ringRead = 0;
    m_draining = false;
    m_converter.Reset();
    Refill(0);
}

int CMp3::Close()
{
    CCriticalSectionLock lock(m_lock);
    const bool wasOpen = m_open;
    CAcm::Close();
    m_ring.reset();
    m_ownedCopy.reset();
    std::vector<BYTE>().swap(m_decoded);
    m_ringCapacity = 0;
    m_ringRead = 0;
    m_valid = 0;
    m_blockSize = 0;
    m_srcStart = nullptr;
    m_srcLength = 0;
    m_srcPosition = 0;
    m_draining = false;
    m_lastTake = 0;
    m_riffFormat = WAVEFORMATEX{};
    return wasOpen ? 0 : 1;
}
