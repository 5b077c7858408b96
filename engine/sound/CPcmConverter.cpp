/*
 * Turns wave data into PCM along two paths. PCM and MP3 go piece by piece: Open picks the kind,
 * then the caller feeds a block and drains it until NeedsInput answers true, as CMp3::Refill does.
 * ADPCM and the A-law and mu-law formats are decoded whole by DecodeOther, which needs no open
 * converter; its PCM can then be streamed through the identity kind. SuggestFormat tells
 * beforehand which PCM format comes out.
 */
#include "engine/sound/CPcmConverter.h"

#include <cstdint>
#include <cstring>

#include "platform/codec/SndfileWave.h"

namespace {

// Writes little-endian fields into a block sized beforehand.
class LeWriter {
public:
    // Each call moves the write position on and none checks the end, so the block must hold the
    // sum of all writes.
    explicit LeWriter(BYTE* at) : m_at(at) {}
    void U16(DWORD v)
    {
        *m_at++ = static_cast<BYTE>(v & 0xFF);
        *m_at++ = static_cast<BYTE>((v >> 8) & 0xFF);
    }
    void U32(DWORD v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(const void* from, std::size_t n)
    {
        if (n != 0)
            std::memcpy(m_at, from, n);
        m_at += n;
    }
    void Zeros(std::size_t n)
    {
        if (n != 0)
            std::memset(m_at, 0, n);
        m_at += n;
    }

private:
    BYTE* m_at;
};

bool PlayableLayout(const WAVEFORMATEX& f)
{
    return (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec != 0;
}

} // namespace

// SuggestFormat, DecodeOther and CMp3::OpenRiff all choose the whole-decode path by this one list.
bool CPcmConverter::IsOtherConvertible(WORD formatTag)
{
    return formatTag == WAVE_FORMAT_ADPCM || formatTag == WAVE_FORMAT_IMA_ADPCM || formatTag == WAVE_FORMAT_MULAW ||
           formatTag == WAVE_FORMAT_ALAW;
}

// On false, dest is left untouched. An incomplete format record matters only to the formats
// decoded whole; PCM and MP3 pass without that check.
bool CPcmConverter::SuggestFormat(const WAVEFORMATEX& source, bool formatComplete, WAVEFORMATEX* dest)
{
    if (source.wFormatTag == WAVE_FORMAT_PCM) {
        *dest = source;
        dest->cbSize = 0;
        // The byte rate follows from the layout, whatever the file says: it
        // sizes a stream's ring.
        dest->nAvgBytesPerSec = dest->nBlockAlign * dest->nSamplesPerSec;
        return true;
    }
    if (source.wFormatTag == WAVE_FORMAT_MPEGLAYER3 && PlayableLayout(source)) {
        *dest = MakePcm16Format(source.nChannels, source.nSamplesPerSec);
        return true;
    }
    if (IsOtherConvertible(source.wFormatTag) && formatComplete && PlayableLayout(source) &&
        source.nBlockAlign != 0) {
        *dest = MakePcm16Format(source.nChannels, source.nSamplesPerSec);
        return true;
    }
    return false;
}

// Appends to pcm and sets dest only on success; a refusal changes neither.
bool CPcmConverter::DecodeOther(const WAVEFORMATEX& source, const BYTE* extra, DWORD extraSize, const BYTE* data,
                                DWORD size, std::vector<BYTE>& pcm, WAVEFORMATEX* dest)
{
    if (!IsOtherConvertible(source.wFormatTag) || (extraSize != 0 && extra == nullptr) ||
        (size != 0 && data == nullptr))
        return false;
    // libsndfile reads files, not format records: give it a WAVE file that
    // holds just this format and these samples.
    const std::uint64_t fmtSize = 18 + static_cast<std::uint64_t>(extraSize);
    // Counts what follows the RIFF size field, with odd chunks padded to even. With 32 extra bytes
    // and 1001 data bytes, fmtSize is 50 and riffSize 4 + 8 + 50 + 0 + 8 + 1001 + 1 = 1072, so the
    // file takes 1080. The sum is 64-bit so that the limit check below sees it unwrapped.
    const std::uint64_t riffSize = 4 + 8 + fmtSize + (fmtSize & 1) + 8 + size + (size & 1);
    if (extraSize > 0xFFFF || riffSize > 0xFFFFFFFFu)
        return false;
    std::vector<BYTE> file(static_cast<std::size_t>(8 + riffSize));
    LeWriter w(file.data());
    w.Bytes("RIFF", 4);
    w.U32(static_cast<DWORD>(riffSize));
    w.Bytes("WAVE", 4);
    w.Bytes("fmt ", 4);
    w.U32(static_cast<DWORD>(fmtSize));
    w.U16(source.wFormatTag);
    w.U16(source.nChannels);
    w.U32(source.nSamplesPerSec);
    w.U32(source.nAvgBytesPerSec);
    w.U16(source.nBlockAlign);
    w.U16(source.wBitsPerSample);
    w.U16(extraSize);
    w.Bytes(extra, extraSize);
    w.Zeros(fmtSize & 1);
    w.Bytes("data", 4);
    w.U32(size);
    w.Bytes(data, size);
    w.Zeros(size & 1);

    int channels = 0;
    int rate = 0;
    std::vector<BYTE> out;
    if (!platform::DecodeWaveWithSndfile(file.data(), file.size(), out, &channels, &rate))
        return false;
    // The caller chose its output from the declared format, so a decoder that reads another layout
    // is refused.
    if (channels != source.nChannels || static_cast<DWORD>(rate) != source.nSamplesPerSec)
        return false;
    pcm.insert(pcm.end(), out.begin(), out.end());
    *dest = MakePcm16Format(static_cast<WORD>(channels), static_cast<DWORD>(rate));
    return true;
}

// Answers 0, 1 for a format that cannot be streamed, or 2 when the MPEG decoder refuses. Any
// failure leaves the kind at None, because Close runs first.
int CPcmConverter::Open(const WAVEFORMATEX& source)
{
    Close();
    if (source.wFormatTag == WAVE_FORMAT_PCM) {
        m_kind = Kind::Identity;
        return 0;
    }
    if (source.wFormatTag == WAVE_FORMAT_MPEGLAYER3 && PlayableLayout(source)) {
        if (!m_mpeg.Open(static_cast<long>(source.nSamplesPerSec), source.nChannels))
            return 2;
        m_kind = Kind::Mpeg;
        return 0;
    }
    return 1;
}

void CPcmConverter::Close()
{
    m_mpeg.Close();
    m_kind = Kind::None;
    m_pending = nullptr;
    m_pendingSize = 0;
    m_needsInput = true;
}

// Drops undrained data but keeps the kind, so the source can be fed again from its start without a
// new Open.
void CPcmConverter::Reset()
{
    m_pending = nullptr;
    m_pendingSize = 0;
    m_needsInput = true;
    if (m_kind == Kind::Mpeg)
        m_mpeg.Restart();
}

void CPcmConverter::Feed(const BYTE* data, DWORD size)
{
    // Empty input leaves NeedsInput as it was, so CMp3::Refill may feed zero bytes at the end of a
    // source.
    if (size == 0)
        return;
    if (m_kind == Kind::Mpeg) {
        m_mpeg.Feed(data, size);
        m_needsInput = m_mpeg.NeedsInput();
    } else if (m_kind == Kind::Identity) {
        // The bytes are not copied: they must stay alive until drained, and a second feed before
        // that replaces the rest.
        m_pending = data;
        m_pendingSize = size;
        m_needsInput = false;
    }
}

DWORD CPcmConverter::Drain(BYTE* out, DWORD room)
{
    if (m_kind == Kind::Mpeg) {
        const DWORD n = static_cast<DWORD>(m_mpeg.Read(out, room));
        m_needsInput = m_mpeg.NeedsInput();
        return n;
    }
    if (m_kind != Kind::Identity) {
        m_needsInput = true;
        return 0;
    }
    // With 46080 bytes pending and room for 10000, this hands out 10000, keeps 36080 and leaves
    // NeedsInput false, so the caller drains again before feeding.
    const DWORD n = m_pendingSize < room ? m_pendingSize : room;
    if (n != 0)
        std::memcpy(out, m_pending, n);
    m_pending += n;
    m_pendingSize -= n;
    m_needsInput = m_pendingSize == 0;
    return n;
}

void CPcmConverter::ConvertAll(const BYTE* data, DWORD size, std::vector<BYTE>& pcm)
{
    Reset();
    if (m_kind == Kind::Identity) {
        pcm.insert(pcm.end(), data, data + size);
        return;
    }
    Feed(data, size);
    std::vector<BYTE> work(1 << 16);
    for (;;) {
        const DWORD n = Drain(work.data(), static_cast<DWORD>(work.size()));
        pcm.insert(pcm.end(), work.begin(), work.begin() + n);
        // NeedsInput ends the loop, not a short or empty drain. With no kind open, the first pass
        // already stops here.
        if (NeedsInput())
            break;
    }
}
