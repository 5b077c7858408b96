/*
 * Connects FFmpeg's read and seek callbacks to a ByteSource through one position, m_position,
 * which both callbacks move. The context keeps this object's address as its opaque pointer, so the
 * object must outlive every use of the context.
 */
#include "platform/movie/AvioSource.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstdio>
#include <limits>

namespace platform {

AvioSource::AvioSource(std::unique_ptr<ByteSource> source) : m_source(std::move(source))
{
    if (!m_source)
        return;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (!buffer)
        return;
    m_context = avio_alloc_context(buffer, kBufferSize, 0, this, &AvioSource::Read, nullptr, &AvioSource::Seek);
    // The context takes over the buffer only when it is created; until then it must be freed here.
    if (!m_context)
        av_free(buffer);
}

AvioSource::~AvioSource()
{
    if (m_context) {
        // The context may have swapped its buffer for one of its own.
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
}

int AvioSource::Read(void* opaque, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<AvioSource*>(opaque);
    if (size <= 0)
        return 0;
    const std::size_t n = self->m_source->ReadAt(self->m_position, buffer, static_cast<std::size_t>(size));
    // FFmpeg expects an error code rather than 0 at the end. A read error of the source also
    // arrives as 0 and so ends the stream.
    if (n == 0)
        return AVERROR_EOF;
    self->m_position += n;
    return static_cast<int>(n);
}

std::int64_t AvioSource::Seek(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<AvioSource*>(opaque);
    const std::uint64_t size = self->m_source->Size();
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return AVERROR(EINVAL);
    const auto total = static_cast<std::int64_t>(size);
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    // A question about the length only; the position stays where it is.
    case AVSEEK_SIZE: return total;
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(self->m_position); break;
    case SEEK_END: base = total; break;
    default: return AVERROR(EINVAL);
    }
    // base is not negative, so only a positive offset can overflow the sum. With 1000 bytes,
    // SEEK_END and -100 give 900, while -1001 is refused.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0)
        return AVERROR(EINVAL);
    // Past the end is allowed, as for a file: the next read answers EOF.
    self->m_position = static_cast<std::uint64_t>(base + offset);
    return base + offset;
}

}  // namespace platform
