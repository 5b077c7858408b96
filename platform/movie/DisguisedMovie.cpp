/*
 * Checks that a file is a movie hidden under a BMP cover and wraps it in a view that reads as the
 * original. The checks run in order, since the view's size arithmetic relies on the cover size
 * having been tested against the file first. The file is consumed even when the answer is null.
 */
#include "platform/movie/DisguisedMovie.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// File header (14 bytes) and the smallest info header (12 bytes).
constexpr std::uint64_t kMinCoverSize = 26;

void SetWhy(std::string* why, const char* text)
{
    if (why)
        *why = text;
}

}  // namespace

RestoredMovieSource::RestoredMovieSource(std::unique_ptr<ByteSource> file, std::uint64_t coverSize)
    : m_file(std::move(file)), m_cover(coverSize)
{
}

std::size_t RestoredMovieSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    const std::uint64_t total = Size();
    if (offset >= total || size == 0)
        return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - offset));
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    if (offset < m_cover) {
        // The head lives in the appended tail.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_cover - offset));
        // With a 1000-byte file and a cover of 100, 30 bytes from offset 90 come as 10 from file
        // offset 990, then 20 from offset 100. A short read here returns at once, as going on
        // would leave a hole in the buffer.
        const std::size_t got = m_file->ReadAt(m_file->Size() - m_cover + offset, out, n);
        if (got != n)
            return got;
        done = n;
    }
    if (done < size)
        done += m_file->ReadAt(offset + done, out + done, size - done);
    return done;
}

std::unique_ptr<ByteSource> RestoreDisguisedMovie(std::unique_ptr<ByteSource> file, std::string* why)
{
    if (!file) {
        SetWhy(why, "no file");
        return nullptr;
    }
    std::uint8_t head[6];
    if (file->ReadAt(0, head, sizeof head) != sizeof head || head[0] != 'B' || head[1] != 'M') {
        SetWhy(why, "not a BMP cover");
        return nullptr;
    }
    // Little-endian; bytes 36 10 00 00 (hex) give 4150. The casts keep a high top byte from
    // shifting into a sign bit.
    const std::uint64_t cover = head[2] | (std::uint32_t(head[3]) << 8) | (std::uint32_t(head[4]) << 16) |
                                (std::uint32_t(head[5]) << 24);
    if (cover < kMinCoverSize) {
        SetWhy(why, "cover size too small");
        return nullptr;
    }
    // The movie itself must be at least as long as the cover it hides under.
    if (file->Size() / 2 < cover) {
        SetWhy(why, "file shorter than its cover");
        return nullptr;
    }
    auto restored = std::make_unique<RestoredMovieSource>(std::move(file), cover);
    std::uint8_t code[4];
    if (restored->ReadAt(0, code, sizeof code) != sizeof code ||
        std::memcmp(code, kMpegPackStartCode, sizeof code) != 0) {
        SetWhy(why, "no MPEG start code after restoring");
        return nullptr;
    }
    return restored;
}

}  // namespace platform
