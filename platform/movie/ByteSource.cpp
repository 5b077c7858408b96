/*
 * Serves reads at any offset from a file or from memory, cutting each request off at the end of
 * the data.
 */
#include "platform/movie/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::unique_ptr<FileByteSource> FileByteSource::Open(std::string_view cp932Path)
{
    std::unique_ptr<FileByteSource> source(new FileByteSource);
    if (!source->m_file.Open(cp932Path))
        return nullptr;
    return source;
}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    const std::uint64_t total = m_file.Size();
    if (offset >= total || size == 0)
        return 0;
    // Comparing with total - offset avoids the overflow offset + size could have: at offset 900 of
    // 1000, a request for 200 gives 100.
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - offset));
    return m_file.ReadAt(offset, buffer, n) ? n : 0;
}

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    // A non-null m_data marks a view of the caller's bytes; otherwise the owned vector is read.
    const std::uint8_t* data = m_data ? m_data : m_bytes.data();
    const std::uint64_t total = Size();
    if (offset >= total || size == 0)
        return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - offset));
    std::memcpy(buffer, data + offset, n);
    return n;
}

}  // namespace platform
