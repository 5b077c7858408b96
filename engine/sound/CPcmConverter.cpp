#include "engine/sound/CPcmConverter.h"

#include <cstring>

#include "platform/codec/SndfileWave.h"

namespace {

void PutU16(std::vector<BYTE>& out, DWORD v)
{
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutId(std::vector<BYTE>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

bool PlayableLayout(const WAVEFORMATEX& f)
{
    return (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec != 0;
}

} // namespace

bool CPcmConverter::IsOtherConvertible(WORD formatTag)
{
    return formatTag == WAVE_FORMAT_ADPCM || formatTag == WAVE_FORMAT_IMA_ADPCM || formatTag == WAVE_FORMAT_MULAW ||
           formatTag == WAVE_FORMAT_ALAW;
}

bool CPcmConverter::SuggestFormat(const WAVEFORMATEX& source, bool formatComplete, WAVEFORMATEX* dest)
{
    if (source.wFormatTag == WAVE_FORMAT_PCM) {
        *dest = source;
        dest->cbSize = 0;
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

bool CPcmConverter::DecodeOther(const WAVEFORMATEX& source, const BYTE* extra, DWORD extraSize, const BYTE* data,
                                DWORD size, std::vector<BYTE>& pcm, WAVEFORMATEX* dest)
{
    if (!IsOtherConvertible(source.wFormatTag) || (extraSize != 0 && extra == nullptr) ||
        (size != 0 && data == nullptr))
        return false;
    // libsndfile reads files, not format records: give it a WAVE file that
    // holds just this format and these samples.
    std::vector<BYTE> file;
    const DWORD fmtSize = 18 + extraSize;
    const DWORD pad = (fmtSize & 1) + (size & 1);
    file.reserve(44 + extraSize + size + 2);
    PutId(file, "RIFF");
    PutU32(file, 4 + 8 + fmtSize + 8 + size + pad);
    PutId(file, "WAVE");
    PutId(file, "fmt ");
    PutU32(file, fmtSize);
    PutU16(file, source.wFormatTag);
    PutU16(file, source.nChannels);
    PutU32(file, source.nSamplesPerSec);
    PutU32(file, source.nAvgBytesPerSec);
    PutU16(file, source.nBlockAlign);
    PutU16(file, source.wBitsPerSample);
    PutU16(file, extraSize);
    file.insert(file.end(), extra, extra + extraSize);
    if (fmtSize & 1)
        file.push_back(0);
    PutId(file, "data");
    PutU32(file, size);
    file.insert(file.end(), data, data + size);
    if (size & 1)
        file.push_back(0);

    int channels = 0;
    int rate = 0;
    std::vector<BYTE> out;
    if (!platform::DecodeWaveWithSndfile(file.data(), file.size(), out, &channels, &rate))
        return false;
    if (channels != source.nChannels || static_cast<DWORD>(rate) != source.nSamplesPerSec)
        return false;
    pcm.insert(pcm.end(), out.begin(), out.end());
    *dest = MakePcm16Format(static_cast<WORD>(channels), static_cast<DWORD>(rate));
    return true;
}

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
    if (size == 0)
        return;
    if (m_kind == Kind::Mpeg) {
        m_mpeg.Feed(data, size);
        m_needsInput = m_mpeg.NeedsInput();
    } else if (m_kind == Kind::Identity) {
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
        if (NeedsInput())
            break;
    }
}
