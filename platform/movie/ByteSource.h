// Random-access bytes a movie is read from: a file opened read-only, bytes
// in memory, or a view that puts a disguised movie's first bytes back
// (DisguisedMovie.h). The demuxer reads through one of these, so nothing
// on disk is ever written to play a movie.
#pragma once

#include "platform/file/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies up to size bytes from offset; answers how many (0 at or past
    // the end, and on a read error).
    virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const = 0;
};

class FileByteSource final : public ByteSource {
public:
    // Null when the file cannot be opened for reading.
    static std::unique_ptr<FileByteSource> Open(std::string_view cp932Path);

    std::uint64_t Size() const override { return m_file.Size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const override;

private:
    FileByteSource() = default;
    ReadOnlyFile m_file;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // A view of bytes the caller keeps alive.
    MemoryByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint64_t Size() const override { return m_data ? m_size : m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const override;

private:
    std::vector<std::uint8_t> m_bytes;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace platform
