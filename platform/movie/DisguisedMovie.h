// Movies shipped disguised as pictures. Such a file is the MPEG file with
// its first N bytes replaced by the first N bytes of a cover picture (a BMP
// file N bytes long) and the replaced bytes appended at its end.
//
// The movie is put back in memory only: the restored view reads bytes
// [0, N) from the file's last N bytes and [N, size - N) from the file
// itself, so the files of the installation stay as shipped. N comes from
// the cover's own BMP header (the file-size field, bytes 2-5), and the
// restored head must begin with an MPEG pack start code.
#pragma once

#include "platform/movie/ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// 00 00 01 BA: the pack header every MPEG program stream begins with.
inline constexpr std::uint8_t kMpegPackStartCode[4] = {0x00, 0x00, 0x01, 0xBA};

class RestoredMovieSource final : public ByteSource {
public:
    RestoredMovieSource(std::unique_ptr<ByteSource> file, std::uint64_t coverSize);

    std::uint64_t Size() const override { return m_file->Size() - m_cover; }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const override;
    std::uint64_t GetCoverSize() const { return m_cover; }

private:
    std::unique_ptr<ByteSource> m_file;
    std::uint64_t m_cover;
};

// The restored movie, or null with the reason in why: the file does not
// begin like a BMP file, its cover size is too small to hold a BMP header,
// the file is not longer than twice its cover (so that cover and appended
// tail could not both be there), or the restored bytes do not begin with a
// pack start code (a different cover, or no disguised movie at all).
std::unique_ptr<ByteSource> RestoreDisguisedMovie(std::unique_ptr<ByteSource> file, std::string* why);

}  // namespace platform
