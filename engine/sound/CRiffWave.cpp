#include "engine/sound/CRiffWave.h"

#include <cstring>

namespace {

DWORD ReadU32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

WORD ReadU16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// One chunk header at pos inside [.., end): its id, its body and the body's
// size clamped to what lies before end. Sizes are 64-bit so that a size
// near 4 GB cannot wrap the walk back to the start.
struct Chunk {
    const BYTE* id = nullptr;
    std::uint64_t body = 0;
    std::uint64_t size = 0;
    std::uint64_t next = 0;
};

bool ReadChunk(const BYTE* data, std::uint64_t pos, std::uint64_t end, Chunk* c)
{
    if (pos + 8 > end)
        return false;
    c->id = data + pos;
    const std::uint64_t declared = ReadU32(data + pos + 4);
    c->body = pos + 8;
    const std::uint64_t avail = end - c->body;
    c->size = declared < avail ? declared : avail;
    c->next = c->body + c->size + (declared & 1); // chunks are padded to even sizes
    return true;
}

bool FindRiffWave(const BYTE* data, DWORD size, std::uint64_t* start, std::uint64_t* end)
{
    if (data == nullptr)
        return false;
    Chunk c;
    for (std::uint64_t pos = 0; ReadChunk(data, pos, size, &c); pos = c.next) {
        if (std::memcmp(c.id, "RIFF", 4) == 0 && c.size >= 4 && std::memcmp(data + c.body, "WAVE", 4) == 0) {
            *start = c.body + 4;
            *end = c.body + c.size;
            return true;
        }
    }
    return false;
}

} // namespace

bool CRiffWave::IsRiffWave(const BYTE* data, DWORD size)
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    return FindRiffWave(data, size, &start, &end);
}

int CRiffWave::Parse(const BYTE* data, DWORD size)
{
    *this = CRiffWave{};
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (!FindRiffWave(data, size, &start, &end))
        return kNotWave;

    Chunk c;
    std::uint64_t pos = start;
    bool found = false;
    for (; ReadChunk(data, pos, end, &c); pos = c.next) {
        if (std::memcmp(c.id, "fmt ", 4) == 0) {
            found = true;
            break;
        }
    }
    if (!found || c.size < kMinFormatSize)
        return kNoFormat;
    const BYTE* f = data + c.body;
    m_format.wFormatTag = ReadU16(f);
    m_format.nChannels = ReadU16(f + 2);
    m_format.nSamplesPerSec = ReadU32(f + 4);
    m_format.nAvgBytesPerSec = ReadU32(f + 8);
    m_format.nBlockAlign = ReadU16(f + 12);
    m_format.wBitsPerSample = ReadU16(f + 14);
    // A 16-byte record (usual for PCM) has no extra-size field at all.
    if (c.size >= kMinFormatSize + 2) {
        m_format.cbSize = ReadU16(f + 16);
        const std::uint64_t room = c.size - (kMinFormatSize + 2);
        m_extra = f + kMinFormatSize + 2;
        m_extraSize = static_cast<DWORD>(m_format.cbSize < room ? m_format.cbSize : room);
    }

    for (pos = c.next; ReadChunk(data, pos, end, &c); pos = c.next) {
        if (std::memcmp(c.id, "data", 4) == 0) {
            m_data = data + c.body;
            m_dataSize = static_cast<DWORD>(c.size);
            return kOk;
        }
    }
    return kNoData;
}
