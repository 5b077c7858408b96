/*
 * Checks movies hidden behind a bitmap cover, and the adapter that lets FFmpeg read from a
 * ByteSource. DisguiseMovie joins a movie and a cover into one file that starts with the cover,
 * and RestoreDisguisedMovie wraps such a file in a source that yields the original movie bytes.
 * Because restoring happens during reads, the tests vary chunk sizes and positions. Bad input must
 * be refused with a reason. The AvioSource tests call its callbacks directly first, then go
 * through FFmpeg.
 */
#include "platform/movie/AvioSource.h"
#include "platform/movie/DisguisedMovie.h"
#include "tests/platform/movie/MovieFixture.h"
#include "tools/movie/MovieDisguiser.h"
#include "tools/picture/BmpWriter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cstdio>
#include <memory>
#include <random>

namespace {

// Makes a small gradient bitmap. The colour values wrap at 256, so column 9 gets 270 - 256 = 14.
// With the usual 54-byte header, the default 8 x 8 picture at three bytes per pixel takes 246
// bytes.
std::vector<std::uint8_t> Cover(int w = 8, int h = 8)
{
    tools::Picture picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 30), 90);
    return tools::EncodeBmp(picture, tools::BmpKind::Rgb24);
}

std::unique_ptr<platform::ByteSource> Source(std::vector<std::uint8_t> bytes)
{
    return std::make_unique<platform::MemoryByteSource>(std::move(bytes));
}

// Reads on until ReadAt returns 0. A short read is not taken as the end, so the position advances
// by what was actually delivered.
std::vector<std::uint8_t> ReadAll(const platform::ByteSource& source, std::size_t chunk)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(chunk);
    for (std::uint64_t at = 0;;) {
        const std::size_t n = source.ReadAt(at, buffer.data(), buffer.size());
        if (n == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        at += n;
    }
    return out;
}

TEST(DisguisedMovieTest, RestoresTheMovieByteForByteWhateverTheReads)
{
    const auto& movie = movietest::Movie(movietest::SmallRecipe());
    ASSERT_FALSE(movie.empty());
    for (const auto& cover : {Cover(), Cover(64, 48)}) {
        std::string why;
        const auto disguised = tools::DisguiseMovie(movie, cover, &why);
        // The disguise adds exactly the cover's length and nothing else.
        ASSERT_EQ(disguised.size(), movie.size() + cover.size()) << why;
        // The disguised file opens as its cover.
        EXPECT_TRUE(std::equal(cover.begin(), cover.end(), disguised.begin()));
        auto restored = platform::RestoreDisguisedMovie(Source(disguised), &why);
        ASSERT_TRUE(restored) << why;
        EXPECT_EQ(restored->Size(), movie.size());
        // Chunks that end inside the head, across its end, and whole.
        for (std::size_t chunk : {1u, 7u, 245u, 246u, 4096u, 1u << 20})
            EXPECT_EQ(ReadAll(*restored, chunk), movie) << "chunk " << chunk;
        // Scattered reads, as the demuxer's seeks make them.
        std::mt19937 rng(7);
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t at = rng() % (movie.size() + 10);
            std::uint8_t buffer[300];
            const std::size_t n = restored->ReadAt(at, buffer, rng() % sizeof buffer);
            ASSERT_LE(at + n, movie.size() + 0u);
            EXPECT_TRUE(std::equal(buffer, buffer + n, movie.begin() + static_cast<std::ptrdiff_t>(at)));
        }
    }
}

TEST(DisguisedMovieTest, RefusesWhatIsNoDisguisedMovie)
{
    const auto& movie = movietest::Movie(movietest::SmallRecipe());
    const auto cover = Cover();
    const auto disguised = tools::DisguiseMovie(movie, cover, nullptr);
    // Overwrites bytes 2 to 5, the little-endian file size in a BMP header, from which the cover's
    // length is taken. The rest of the file stays intact, so a refusal is due to the size alone.
    auto withSize = [&](std::uint32_t size) {
        auto bytes = disguised;
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return bytes;
    };
    // A cover of another size than the one used: the head comes from the
    // wrong bytes and shows no pack start code.
    std::vector<std::uint8_t> shortFile(disguised.begin(), disguised.begin() + 2 * cover.size() - 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"the plain movie", movie},
        {"empty", {}},
        {"five bytes", {'B', 'M', 1, 0, 0}},
        {"cover size 0", withSize(0)},
        {"cover size 25", withSize(25)},
        {"a wrong cover size", withSize(static_cast<std::uint32_t>(cover.size() + 4))},
        {"cover size beyond the file", withSize(0xFFFFFFFFu)},
        {"shorter than twice its cover", shortFile},
        {"the cover alone", cover},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(platform::RestoreDisguisedMovie(Source(c.bytes), &why)) << c.name;
        // Each refusal has to leave an explanation in why.
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // The reason pointer is optional, and a null source is refused like other bad input.
    EXPECT_FALSE(platform::RestoreDisguisedMovie(nullptr, nullptr));
}

TEST(DisguisedMovieTest, DisguiserRefusesBadInput)
{
    const auto& movie = movietest::Movie(movietest::SmallRecipe());
    auto badSize = Cover();
    // Flips the lowest bit of the size field, so the header no longer agrees with the cover's real
    // length.
    badSize[2] ^= 1;
    std::string why;
    EXPECT_TRUE(tools::DisguiseMovie(movie, badSize, &why).empty());
    // Two bytes have the right signature but no room for a size field.
    EXPECT_TRUE(tools::DisguiseMovie(movie, {'B', 'M'}, &why).empty());
    EXPECT_TRUE(tools::DisguiseMovie({1, 2, 3}, Cover(), &why).empty());
}

TEST(AvioSourceTest, ReadsAndSeeksLikeAFile)
{
    std::vector<std::uint8_t> bytes(100000);
    // Neighbouring bytes differ, so a read from a slightly wrong offset is noticed. The pattern
    // repeats after 256 bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    platform::AvioSource io(Source(bytes));
    ASSERT_TRUE(io.GetContext());
    // FFmpeg hands its callbacks an untyped pointer, and the direct calls here do the same.
    void* self = &io;
    // AVSEEK_SIZE asks for the total length instead of a position.
    EXPECT_EQ(platform::AvioSource::Seek(self, 0, AVSEEK_SIZE), 100000);
    EXPECT_EQ(platform::AvioSource::Seek(self, 99990, SEEK_SET), 99990);
    std::uint8_t buffer[64];
    // Only 10 of the 100000 bytes remain after 99990, so the read is short. The next one reports
    // the end with AVERROR_EOF, not with 0.
    EXPECT_EQ(platform::AvioSource::Read(self, buffer, sizeof buffer), 10);
    EXPECT_EQ(buffer[0], bytes[99990]);
    EXPECT_EQ(platform::AvioSource::Read(self, buffer, sizeof buffer), AVERROR_EOF);
    EXPECT_EQ(platform::AvioSource::Seek(self, -100, SEEK_END), 99900);
    // Relative to the 99900 just reached. Going back 100000 from 99950 would give -50, which is
    // refused.
    EXPECT_EQ(platform::AvioSource::Seek(self, 50, SEEK_CUR), 99950);
    EXPECT_LT(platform::AvioSource::Seek(self, -100000, SEEK_CUR), 0);
    // Adding the length to INT64_MAX would overflow, and this must come out as an error, not as a
    // wrapped position.
    EXPECT_LT(platform::AvioSource::Seek(self, INT64_MAX, SEEK_END), 0);
    EXPECT_LT(platform::AvioSource::Seek(self, 0, 12345), 0);
    EXPECT_EQ(platform::AvioSource::Read(self, buffer, 0), 0);
    // Through FFmpeg's own reader.
    platform::AvioSource fresh(Source(bytes));
    // Uses a second source, because the direct calls above moved the position of io without its
    // FFmpeg context knowing.
    EXPECT_EQ(avio_seek(fresh.GetContext(), 1000, SEEK_SET), 1000);
    EXPECT_EQ(avio_read(fresh.GetContext(), buffer, 64), 64);
    EXPECT_TRUE(std::equal(buffer, buffer + 64, bytes.begin() + 1000));
}

}  // namespace
