// An FFmpeg I/O context reading from a ByteSource: the demuxer sees the
// source's bytes (a restored disguised movie included) and never a file
// name, so it cannot open anything else.
#pragma once

#include "platform/movie/ByteSource.h"

#include <cstdint>
#include <memory>

struct AVIOContext;

namespace platform {

class AvioSource {
public:
    static constexpr int kBufferSize = 64 * 1024;

    explicit AvioSource(std::unique_ptr<ByteSource> source);
    ~AvioSource();
    AvioSource(const AvioSource&) = delete;
    AvioSource& operator=(const AvioSource&) = delete;

    // Null when FFmpeg could not allocate the context.
    AVIOContext* GetContext() const { return m_context; }
    const ByteSource& GetSource() const { return *m_source; }

    // The callbacks, public so that the fuzz target can drive them the way
    // the demuxer does.
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

private:
    std::unique_ptr<ByteSource> m_source;
    std::uint64_t m_position = 0;
    AVIOContext* m_context = nullptr;
};

}  // namespace platform
