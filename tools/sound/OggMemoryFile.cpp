/*
 * Lets vorbisfile decode a byte vector through callbacks modelled on fread, fseek and ftell, which
 * share one position. The object itself is the data source, so it and the vector must outlive the
 * open OggVorbis_File.
 */
#include "tools/sound/OggMemoryFile.h"

#include <cstdio>
#include <cstring>

namespace tools {

bool OggMemoryFile::Open(OggVorbis_File* vf)
{
    m_pos = 0;
    // The null entry is the close callback: there is nothing to close.
    return ov_open_callbacks(this, vf, nullptr, 0, ov_callbacks{&Read, &Seek, nullptr, &Tell}) >= 0;
}

std::size_t OggMemoryFile::Read(void* target, std::size_t size, std::size_t count, void* self)
{
    auto* f = static_cast<OggMemoryFile*>(self);
    // A seek may leave the position past the end.
    if (size == 0 || f->m_pos >= f->m_bytes->size())
        return 0;
    const std::size_t left = f->m_bytes->size() - f->m_pos;
    // Dividing avoids overflow in size * count. With 10 bytes left, three items of 4 copy 10 bytes
    // and report two items.
    const std::size_t n = count > left / size ? left : size * count;
    std::memcpy(target, f->m_bytes->data() + f->m_pos, n);
    f->m_pos += n;
    return n / size;
}

int OggMemoryFile::Seek(void* self, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<OggMemoryFile*>(self);
    std::int64_t p = offset;
    if (whence == SEEK_CUR)
        p += static_cast<std::int64_t>(f->m_pos);
    else if (whence == SEEK_END)
        p += static_cast<std::int64_t>(f->m_bytes->size());
    if (p < 0)
        return -1;
    f->m_pos = static_cast<std::size_t>(p);
    return 0;
}

long OggMemoryFile::Tell(void* self)
{
    return static_cast<long>(static_cast<OggMemoryFile*>(self)->m_pos);
}

} // namespace tools
