#include "engine/sound/COggVorbis.h"

#include <cstring>
#include <limits>
#include <new>

#include "engine/util/CLogFile.h"

namespace {

// vorbisfile answers a run of errors only on data that is broken beyond
// repair; past this many in a row the stream is treated as ended.
constexpr int kMaxErrorsInRow = 64;

ov_callbacks MemoryCallbacks()
{
    ov_callbacks cb;
    cb.read_func = &COggVorbis::fread_memory;
    cb.seek_func = &COggVorbis::fseek_memory;
    cb.close_func = &COggVorbis::fclose_memory;
    cb.tell_func = &COggVorbis::ftell_memory;
    return cb;
}

} // namespace

COggVorbis::COggVorbis()
{
    std::memset(&m_vf, 0, sizeof(m_vf));
}

COggVorbis::~COggVorbis()
{
    Close();
}

std::size_t COggVorbis::fread_memory(void* target, std::size_t size, std::size_t count, void* datasource)
{
    auto* self = static_cast<COggVorbis*>(datasource);
    if (self == nullptr)
        return static_cast<std::size_t>(-1);
    if (size == 0 || count == 0 || self->m_position >= self->m_dataSize)
        return 0;
    std::size_t want = std::numeric_limits<std::size_t>::max();
    if (count <= want / size)
        want = size * count;
    const std::size_t remaining = self->m_dataSize - self->m_position;
    const std::size_t n = want < remaining ? want : remaining;
    std::memcpy(target, self->m_pData + self->m_position, n);
    self->m_position += static_cast<DWORD>(n);
    return n / size;
}

int COggVorbis::fseek_memory(void* datasource, ogg_int64_t offset, int origin)
{
    auto* self = static_cast<COggVorbis*>(datasource);
    if (self == nullptr)
        return -1;
    // Positions are 32-bit: only the low half of the offset counts.
    const std::int64_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
    std::int64_t pos;
    switch (origin) {
    case SEEK_SET:
        pos = low;
        break;
    case SEEK_CUR:
        pos = static_cast<std::int64_t>(self->m_position) + low;
        break;
    case SEEK_END:
        pos = static_cast<std::int64_t>(self->m_dataSize) + low;
        break;
    default:
        EngineLog().Printf("COggVorbis::fseek_memoryで無効なorigin");
        self->m_position = 0;
        return 0;
    }
    if (pos < 0)
        return -1;
    if (pos > std::numeric_limits<DWORD>::max())
        pos = std::numeric_limits<DWORD>::max();
    self->m_position = static_cast<DWORD>(pos);
    return 0;
}

int COggVorbis::fclose_memory(void* datasource)
{
    return datasource == nullptr ? -1 : 0;
}

long COggVorbis::ftell_memory(void* datasource)
{
    auto* self = static_cast<COggVorbis*>(datasource);
    if (self == nullptr)
        return -1;
    return static_cast<long>(self->m_position);
}

int COggVorbis::Open(const BYTE* data, DWORD size)
{
    return OpenData(data, size, false);
}

int COggVorbis::OpenCopy(const BYTE* data, DWORD size)
{
    return OpenData(data, size, true);
}

int COggVorbis::OpenData(const BYTE* data, DWORD size, bool copy)
{
    if (data == nullptr || size == 0)
        return 1;
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return 2;

    CCriticalSectionLock lock(m_lock);
    Close();
    if (copy) {
        m_ownedData.reset(new (std::nothrow) BYTE[size]);
        if (!m_ownedData)
            return 1;
        std::memcpy(m_ownedData.get(), data, size);
        data = m_ownedData.get();
    }
    m_pData = data;
    m_dataSize = size;
    m_position = 0;

    const int refused = copy ? 1 : 3;
    if (ov_open_callbacks(this, &m_vf, nullptr, 0, MemoryCallbacks()) < 0) {
        // vorbisfile clears its state itself when it refuses.
        std::memset(&m_vf, 0, sizeof(m_vf));
        Close();
        return refused;
    }
    m_open = 1;

    // The ring and the device buffer are sized once from the first link:
    // a chained file whose links change rate or channels cannot be played.
    const vorbis_info* first = ov_info(&m_vf, 0);
    const long links = ov_streams(&m_vf);
    bool uniform = first != nullptr && first->channels >= 1 && first->channels <= 0xFFFF && first->rate > 0;
    for (long i = 1; uniform && i < links; ++i) {
        const vorbis_info* vi = ov_info(&m_vf, static_cast<int>(i));
        uniform = vi != nullptr && vi->channels == first->channels && vi->rate == first->rate;
    }
    if (!uniform) {
        Close();
        return refused;
    }
    // After opening a chained file vorbisfile stands at its last link and
    // would lose every link before it: start from the first sample.
    if (links > 1 && ov_pcm_seek(&m_vf, 0) != 0) {
        Close();
        return refused;
    }

    const vorbis_info* vi = ov_info(&m_vf, -1);
    m_format = MakePcm16Format(static_cast<WORD>(vi->channels), static_cast<DWORD>(vi->rate));
    m_format.cbSize = kFormatExtraSize;

    // A failed total (negative) or one that does not fit the 32-bit count
    // gives 0, so a static buffer refuses the stream instead of allocating
    // gigabytes; streams never use the total.
    const ogg_int64_t samples = ov_pcm_total(&m_vf, -1);
    const std::uint64_t bytes = samples > 0 ? static_cast<std::uint64_t>(samples) * m_format.nBlockAlign : 0;
    m_totalBytes = bytes <= std::numeric_limits<DWORD>::max() ? static_cast<DWORD>(bytes) : 0;
    return 0;
}

void COggVorbis::FillSilence(BYTE* target, DWORD count) const
{
    if (count != 0)
        std::memset(target, 0, count);
}

int COggVorbis::Read(BYTE* target, DWORD count, int loop)
{
    CCriticalSectionLock lock(m_lock);
    if (!m_open) {
        FillSilence(target, count);
        return kReadEnded;
    }
    if (m_carryCount >= count) {
        std::memcpy(target, m_carry, count);
        m_carryCount -= count;
        std::memmove(m_carry, m_carry + count, m_carryCount);
        return kReadFromCarry;
    }

    DWORD written = m_carryCount;
    std::memcpy(target, m_carry, m_carryCount);
    m_carryCount = 0;

    // The restart after an end is a loop, not a recursion, and a pass from
    // the restart point that yields nothing ends the stream: an empty file
    // or a loop point at or past the end would otherwise never finish.
    bool restarted = false;
    bool decodedSinceRestart = false;
    int errorsInRow = 0;
    char work[kCarrySize];
    for (;;) {
        int bitstream = 0;
        const long n = ov_read(&m_vf, work, static_cast<int>(kCarrySize), 0, 2, 1, &bitstream);
        if (n < 0) {
            if (++errorsInRow < kMaxErrorsInRow)
                continue;
            break;
        }
        errorsInRow = 0;
        if (n > 0) {
            decodedSinceRestart = true;
            const DWORD k = static_cast<DWORD>(n);
            if (written + k < count) {
                std::memcpy(target + written, work, k);
                written += k;
                continue;
            }
            const DWORD take = count - written;
            std::memcpy(target + written, work, take);
            m_carryCount = k - take;
            std::memcpy(m_carry, work + take, m_carryCount);
            return kReadDecoded;
        }

        // End of the stream.
        if (restarted && !decodedSinceRestart)
            break;
        if (loop != 0) {
            if (ov_pcm_seek(&m_vf, 0) != 0)
                break;
        } else if (const DWORD lp = m_loopPoint.load(); lp != 0) {
            if (ov_time_seek(&m_vf, lp * 0.001) != 0)
                break;
        } else {
            break;
        }
        restarted = true;
        decodedSinceRestart = false;
    }
    FillSilence(target + written, count - written);
    return kReadEnded;
}

void COggVorbis::SeekMs(DWORD ms)
{
    CCriticalSectionLock lock(m_lock);
    if (m_open)
        ov_time_seek(&m_vf, ms * 0.001);
}

void COggVorbis::ResetCarry()
{
    CCriticalSectionLock lock(m_lock);
    m_carryCount = 0;
}

double COggVorbis::TellSeconds()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_open)
        return 0.0;
    const double t = ov_time_tell(&m_vf);
    return t < 0 ? 0.0 : t;
}

void COggVorbis::Close()
{
    CCriticalSectionLock lock(m_lock);
    if (m_open)
        ov_clear(&m_vf);
    std::memset(&m_vf, 0, sizeof(m_vf));
    m_ownedData.reset();
    m_totalBytes = 0;
    m_open = 0;
    m_dataSize = 0;
    m_position = 0;
    m_pData = nullptr;
    m_format = WAVEFORMATEX{};
    m_carryCount = 0;
}
