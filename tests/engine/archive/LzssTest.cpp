#include "engine/archive/Lzss.h"
#include "tests/engine/archive/LzssReference.h"
#include "tools/archive/LzssPacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::initializer_list<int> v)
{
    Bytes r;
    for (int x : v)
        r.push_back(static_cast<std::uint8_t>(x));
    return r;
}

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Unpacks into a buffer of exactly size bytes (so ASan sees any overrun).
bool Unpack(const Bytes& in, std::size_t size, Bytes& out)
{
    out.assign(size, 0xCC);
    auto input = std::make_unique<std::uint8_t[]>(in.size());
    if (!in.empty())
        std::memcpy(input.get(), in.data(), in.size());
    return lzss::Unpack(input.get(), in.size(), out.data(), out.size());
}

struct KnownAnswer {
    const char* what;
    Bytes stream;
    std::size_t size;
    Bytes expected;
};

TEST(Lzss, KnownAnswers)
{
    Bytes alphabet;
    for (char c = 'a'; c <= 't'; ++c)
        alphabet.push_back(static_cast<std::uint8_t>(c));
    // 20 literals fill ring positions 0xFEE..0x1001 (wrapping after 0xFFF);
    // a reference to 0xFFE reads q r s t across the wrap.
    Bytes wrapStream = B({0xFF});
    wrapStream.insert(wrapStream.end(), alphabet.begin(), alphabet.begin() + 8);
    wrapStream.push_back(0xFF);
    wrapStream.insert(wrapStream.end(), alphabet.begin() + 8, alphabet.begin() + 16);
    wrapStream.push_back(0x0F);
    wrapStream.insert(wrapStream.end(), alphabet.begin() + 16, alphabet.end());
    wrapStream.push_back(0xFE);
    wrapStream.push_back(0xF1);
    Bytes wrapExpected = alphabet;
    for (char c : std::string("qrst"))
        wrapExpected.push_back(static_cast<std::uint8_t>(c));

    const KnownAnswer cases[] = {
        {"two literals then a reference back to them", B({0x03, 0x41, 0x42, 0xEE, 0xF3}), 8, FromString("ABABABAB")},
        {"a reference overlapping what it produces", B({0x01, 0x41, 0xEE, 0xF2}), 6, FromString("AAAAAA")},
        {"a first reference reads the zeroed ring", B({0x00, 0x34, 0x12}), 3, B({0, 0, 0})},
        {"a reference cut at the size", B({0x03, 0x41, 0x42, 0xEE, 0xFF}), 10, FromString("ABABABABAB")},
        {"a reference reading across the ring's end", wrapStream, 24, wrapExpected},
        {"nothing asked for", B({}), 0, B({})},
    };
    for (const KnownAnswer& c : cases) {
        Bytes out;
        EXPECT_TRUE(Unpack(c.stream, c.size, out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(Lzss, InputEndingBeforeTheSizeFails)
{
    const Bytes cases[] = {
        B({}),                       // no flag byte
        B({0x03, 0x41}),             // literal missing
        B({0x03, 0x41, 0x42, 0xEE}), // reference missing its second byte
        B({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}), // flags used up, no next flag byte
    };
    for (const Bytes& stream : cases) {
        Bytes out;
        EXPECT_FALSE(Unpack(stream, 20, out));
    }
    // A stream that ends exactly at the size is complete: no further flag
    // byte is wanted.
    Bytes out;
    EXPECT_TRUE(Unpack(B({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}), 8, out));
}

// Worked out by hand from the format, so the packer and the unpacker
// cannot agree on a shared mistake: A and B are literals (flag bits 1, 1),
// then the rest repeats from ring position 0xFEE, distance 2, length 6:
// b0 = 0xEE, b1 = 0xF0 | (6 - 3); flag bits 1 1 0 = 0x03.
TEST(Lzss, PackerMatchesAHandComputedStream)
{
    const Bytes packed = tools::LzssPack(FromString("ABABABAB"));
    EXPECT_EQ(packed, B({0x03, 0x41, 0x42, 0xEE, 0xF3}));

    // Eight literals fill one flag byte; the ninth byte starts a new one.
    EXPECT_EQ(tools::LzssPack(FromString("abcdefghi"), tools::LzssMode::LiteralOnly),
              B({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'}));
}

Bytes PictureLike(std::size_t size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes v(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t x = (i / 3) % 800;
        const std::size_t y = i / 2400;
        v[i] = static_cast<std::uint8_t>((x / 8 + y / 4) * (i % 3 + 1) + (rng() % 4 == 0 ? rng() % 3 : 0));
    }
    return v;
}

TEST(Lzss, RoundTripsThroughThePacker)
{
    std::mt19937 rng(7);
    std::vector<Bytes> inputs = {Bytes(1, 0), Bytes(5000, 0), FromString("x"), Bytes(4200, 0xAB), PictureLike(60000, 1)};
    Bytes noise(10000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(rng());
    inputs.push_back(noise);
    Bytes text;
    while (text.size() < 20000)
        text.push_back(static_cast<std::uint8_t>("the ring, the ring "[rng() % 19]));
    inputs.push_back(text);

    for (const Bytes& in : inputs) {
        for (auto mode : {tools::LzssMode::Best, tools::LzssMode::LiteralOnly}) {
            const Bytes packed = tools::LzssPack(in, mode);
            Bytes out;
            ASSERT_TRUE(Unpack(packed, in.size(), out)) << in.size();
            EXPECT_EQ(out, in) << in.size();
        }
    }
    // The packer finds matches: runs and pictures shrink a lot.
    // 18 bytes per two-byte reference, plus a flag byte per eight.
    EXPECT_LE(tools::LzssPack(Bytes(5000, 0)).size(), 5000u / 18 * 2 + 5000u / 18 / 8 + 4);
    EXPECT_LT(tools::LzssPack(PictureLike(60000, 1)).size(), 60000u / 2);
}

// Arbitrary streams, valid or not, unpack to the same bytes and the same
// answer as the plain ring decoder.
TEST(Lzss, AgreesWithThePlainRingDecoderOnRandomStreams)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        Bytes stream(rng() % 600);
        for (auto& b : stream)
            b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
        const std::size_t size = rng() % 3000;
        Bytes fast;
        const bool ok = Unpack(stream, size, fast);
        Bytes plain(size, 0xCC);
        const bool plainOk = lzss_reference::Unpack(stream.data(), stream.size(), plain.data(), size);
        ASSERT_EQ(ok, plainOk) << round;
        if (ok) {
            ASSERT_EQ(fast, plain) << round;
        }
    }
}

// Every short distance and every length, in the middle of a stream long
// enough for the decoder's unchecked path, as the plain decoder gives it.
TEST(Lzss, EveryShortDistanceAndLength)
{
    for (std::size_t d = 1; d <= 40; ++d) {
        for (std::size_t len = 3; len <= 18; ++len) {
            Bytes stream;
            std::size_t op = 0;
            // Groups of eight literals of distinct bytes...
            for (int g = 0; g < 4; ++g) {
                stream.push_back(0xFF);
                for (int i = 0; i < 8; ++i, ++op)
                    stream.push_back(static_cast<std::uint8_t>(op * 7 + 1));
            }
            // ...then a group of references at distance d, then literals.
            stream.push_back(0x00);
            std::size_t size = op;
            for (int i = 0; i < 8; ++i) {
                const std::size_t ring = (0xFEE + size - d) & 0xFFF;
                stream.push_back(static_cast<std::uint8_t>(ring & 0xFF));
                stream.push_back(static_cast<std::uint8_t>(((ring >> 4) & 0xF0) | (len - 3)));
                size += len;
            }
            for (int g = 0; g < 30; ++g) {
                stream.push_back(0xFF);
                for (int i = 0; i < 8; ++i, ++size)
                    stream.push_back(static_cast<std::uint8_t>(size));
            }
            Bytes fast;
            ASSERT_TRUE(Unpack(stream, size, fast));
            Bytes plain(size);
            ASSERT_TRUE(lzss_reference::Unpack(stream.data(), stream.size(), plain.data(), plain.size()));
            ASSERT_EQ(fast, plain) << "distance " << d << " length " << len;
        }
    }
}

// Streams that once broke the decoder (found by fuzzing): each must
// unpack exactly as the plain ring decoder does.
TEST(Lzss, FormerFuzzFindings)
{
    struct Finding {
        std::size_t size;
        Bytes stream;
    };
    const Finding findings[] = {
        // Short-distance references just after the first bytes.
        {0x300A, B({0x02, 0x00, 0x00, 0x10, 0x7d, 0xff, 0x00, 0x00, 0x00, 0x7f, 0xfd, 0x9a, 0xac, 0x6c, 0x48, 0x10,
                    0x7d, 0x7e})},
    };
    for (const Finding& f : findings) {
        Bytes fast;
        const bool ok = Unpack(f.stream, f.size, fast);
        Bytes plain(f.size);
        EXPECT_EQ(ok, lzss_reference::Unpack(f.stream.data(), f.stream.size(), plain.data(), plain.size()));
        if (ok) {
            EXPECT_EQ(fast, plain);
        }
    }
}

} // namespace
