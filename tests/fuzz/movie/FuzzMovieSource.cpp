// Feeds the restore of disguised movies and the demuxer's byte source
// damaged files. The first byte picks the form: the input as a whole file,
// or the rest of the input behind a real cover picture whose size field the
// input may overwrite. Whatever restores is read back through the byte
// source's callbacks at offsets the input chooses, compared with the bytes
// the disguise is known to hold, and, for some inputs, opened and played a
// few frames by the movie player; those may also start from a real small
// disguised movie that the input's bytes damage.
#include "platform/movie/AvioSource.h"
#include "platform/movie/DisguisedMovie.h"
#include "platform/movie/MoviePlayer.h"
#include "tools/movie/MovieDisguiser.h"
#include "tools/movie/MovieMaker.h"
#include "tools/picture/BmpWriter.h"

extern "C" {
#include <libavformat/avio.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::uint8_t ExpectedAt(const std::vector<std::uint8_t>& file, std::uint64_t cover, std::uint64_t offset)
{
    return offset < cover ? file[file.size() - cover + offset] : file[offset];
}

// A small real movie, disguised, made once.
const std::vector<std::uint8_t>& RealDisguised()
{
    static const std::vector<std::uint8_t> bytes = [] {
        tools::MovieRecipe recipe;
        recipe.width = 64;
        recipe.height = 48;
        recipe.frames = 6;
        tools::Picture picture(4, 2);
        return tools::DisguiseMovie(tools::MakeMpegMovie(recipe, nullptr),
                                    tools::EncodeBmp(picture, tools::BmpKind::Rgb24), nullptr);
    }();
    return bytes;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 256 * 1024)
        return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> file;
    if ((mode & 12) == 12 && !RealDisguised().empty()) {
        file = RealDisguised();
        // Pairs of (position, value) laid over the movie.
        for (std::size_t i = 1; i + 2 < size; i += 3) {
            const std::size_t at = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) * 7 % file.size();
            file[at] = data[i + 2];
        }
    } else if (mode & 1) {
        tools::Picture picture(4, 2);
        file = tools::EncodeBmp(picture, tools::BmpKind::Rgb24);
        if (mode & 2)
            std::memcpy(file.data() + 2, data + 1, std::min<std::size_t>(4, size - 1));
        file.insert(file.end(), data + 1, data + size);
    } else {
        file.assign(data + 1, data + size);
    }
    // An exact-size copy, so a read one byte past the end is caught.
    auto source = std::make_unique<platform::MemoryByteSource>(file);
    auto restored = platform::RestoreDisguisedMovie(std::move(source), nullptr);
    if (!restored)
        return 0;
    const std::uint64_t cover = static_cast<const platform::RestoredMovieSource&>(*restored).GetCoverSize();
    Check(cover <= file.size() / 2 && restored->Size() == file.size() - cover);

    if (mode & 4) {
        platform::MoviePlayer player;
        platform::FakeMovieClock clock;
        if (player.Open(std::move(restored), nullptr, nullptr)) {
            player.SetClock(&clock);
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(player.GetWidth()) * player.GetHeight() * 2);
            platform::PixelView view{pixels.data(), player.GetWidth() * 2, player.GetWidth(), player.GetHeight(),
                                     565};
            for (int i = 0; i < 8; ++i) {
                if (player.Advance(view) >= platform::MoviePlayer::kEnded)
                    break;
                clock.AdvanceMs(100);
            }
        }
        return 0;
    }

    platform::AvioSource io(std::move(restored));
    if (!io.GetContext())
        return 0;
    void* self = &io;
    const auto total = static_cast<std::int64_t>(file.size() - cover);
    Check(platform::AvioSource::Seek(self, 0, AVSEEK_SIZE) == total);
    // Seeks and reads steered by the input's own bytes.
    std::uint8_t buffer[512];
    for (std::size_t i = 1; i + 3 < size && i < 64; i += 3) {
        const std::int64_t offset = (static_cast<std::int64_t>(data[i]) << 8 | data[i + 1]) - 64;
        const int whence = data[i + 2] % 3 == 0 ? SEEK_SET : data[i + 2] % 3 == 1 ? SEEK_CUR : SEEK_END;
        const std::int64_t at = platform::AvioSource::Seek(self, offset, whence);
        if (at < 0)
            continue;
        const int n = platform::AvioSource::Read(self, buffer, 1 + data[i + 2]);
        if (n <= 0) {
            Check(at >= total);
            continue;
        }
        Check(at + n <= total);
        for (int k = 0; k < n; ++k)
            Check(buffer[k] == ExpectedAt(file, cover, static_cast<std::uint64_t>(at + k)));
    }
    // And the whole view through FFmpeg's own reader.
    platform::AvioSource again(std::make_unique<platform::RestoredMovieSource>(
        std::make_unique<platform::MemoryByteSource>(file), cover));
    std::int64_t read = 0;
    for (;;) {
        const int n = avio_read(again.GetContext(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (int k = 0; k < n; ++k)
            Check(buffer[k] == ExpectedAt(file, cover, static_cast<std::uint64_t>(read + k)));
        read += n;
    }
    Check(read == total);
    return 0;
}
