/*
 * Checks how CRiffWave::Parse finds the format record and the sample data in files assembled in
 * memory. A table sends regular, damaged and unusual layouts through one loop that compares the
 * answer code, the data position and the data size. Two further tests cover the bytes after the
 * format record and a wave that follows another top-level RIFF. The data pointer lies inside the
 * caller's bytes, so a file buffer has to outlive the checks made on it.
 */
#include "engine/sound/CRiffWave.h"

#include <gtest/gtest.h>

#include "tools/sound/WaveWriter.h"

using tools::Bytes;
using tools::RiffChunk;

namespace {

const Bytes& Pcm()
{
    static const Bytes b = [] {
        Bytes p(1000);
        // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3.
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<std::uint8_t>(i * 7);
        return p;
    }();
    return b;
}

Bytes Fmt16()
{
    return tools::FormatChunkBody(1, 2, 44100, 176400, 4, 16);
}

} // namespace

TEST(RiffWave, WalksTheChunks)
{
    const Bytes odd(5, 0xEE);
    const Bytes fmt16 = Fmt16();
    // Cuts off the last two bytes, the bits per sample, so the record is too short and Parse
    // answers 4.
    const Bytes fmt14(fmt16.begin(), fmt16.begin() + 14);
    struct Case {
        const char* what;
        Bytes file;
        // 0 is success, 1 means no RIFF of form WAVE, 4 no usable fmt chunk, 5 no data chunk after
        // the fmt chunk. A data chunk that comes before fmt therefore also ends in 5.
        int code;
        DWORD dataOffset; // from the file start
        // Claimed sizes are cut to what is there: 0xFFFFFFFF still gives 1000. A RIFF size of 4 +
        // 24 + 8 + 100 covers the form type, the fmt chunk, the data header and 100 bytes, so 100
        // remain.
        DWORD dataSize;
    } cases[] = {
        {"plain", tools::BuildPcmWave(2, 44100, 16, Pcm()), 0, 44, 1000},
        {"LIST between fmt and data",
         tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}, {"LIST", Bytes(26, 'x')}, {"data", Pcm()}}), 0, 78, 1000},
        {"odd chunk padded", tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}, {"junk", odd}, {"data", Pcm()}}), 0, 58,
         1000},
        {"data before fmt", tools::BuildRiff("WAVE", {{"data", Pcm()}, {"fmt ", Fmt16()}}), 5, 0, 0},
        {"no fmt", tools::BuildRiff("WAVE", {{"data", Pcm()}}), 4, 0, 0},
        {"no data", tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}}), 5, 0, 0},
        {"fmt of 14 bytes", tools::BuildRiff("WAVE", {{"fmt ", fmt14}, {"data", Pcm()}}),
         4, 0, 0},
        {"form AVI", tools::BuildRiff("AVI ", {{"fmt ", Fmt16()}, {"data", Pcm()}}), 1, 0, 0},
        {"data size beyond the file",
         tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}, RiffChunk{"data", Pcm(), 0x7FFFFFF0}}), 0, 44, 1000},
        {"data size near 4 GB", tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}, RiffChunk{"data", Pcm(), 0xFFFFFFFF}}),
         0, 44, 1000},
        {"RIFF size beyond the file", tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}, {"data", Pcm()}}, 0xFFFFFFF0), 0,
         44, 1000},
        {"RIFF size cuts the data", tools::BuildRiff("WAVE", {{"fmt ", Fmt16()}, {"data", Pcm()}}, 4 + 24 + 8 + 100),
         0, 44, 100},
        {"fmt size past the end", tools::BuildRiff("WAVE", {RiffChunk{"fmt ", Fmt16(), 0xFFFFFFF8}}), 5, 0, 0},
        {"not RIFF", Bytes(100, 0), 1, 0, 0},
        {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 4, 0, 0},
        {"cut inside the header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRiffWave w;
        ASSERT_EQ(w.Parse(c.file.data(), static_cast<DWORD>(c.file.size())), c.code);
        // A file that lacks fmt or data still counts as a RIFF wave; code 1 alone goes with false.
        EXPECT_EQ(CRiffWave::IsRiffWave(c.file.data(), static_cast<DWORD>(c.file.size())), c.code != 1);
        if (c.code != 0)
            continue;
        EXPECT_EQ(w.GetData() - c.file.data(), static_cast<std::ptrdiff_t>(c.dataOffset));
        EXPECT_EQ(w.GetDataSize(), c.dataSize);
        EXPECT_EQ(w.GetFormat().nChannels, 2);
        EXPECT_EQ(w.GetFormat().nSamplesPerSec, 44100u);
    }
}

TEST(RiffWave, FormatRecordAndItsExtraBytes)
{
    CRiffWave w;
    // A 16-byte record has no extra-size field: cbSize counts as 0.
    const Bytes plain = tools::BuildPcmWave(1, 22050, 16, Pcm());
    ASSERT_EQ(w.Parse(plain.data(), static_cast<DWORD>(plain.size())), 0);
    EXPECT_EQ(w.GetFormat(), (WAVEFORMATEX{1, 1, 22050, 44100, 2, 16, 0}));
    EXPECT_TRUE(w.IsFormatComplete());

    const Bytes extra = {1, 2, 3, 4, 5, 6};
    const Bytes full = tools::BuildRiff(
        "WAVE", {{"fmt ", tools::FormatChunkBody(2, 1, 22050, 11100, 256, 4, extra)}, {"data", Pcm()}});
    ASSERT_EQ(w.Parse(full.data(), static_cast<DWORD>(full.size())), 0);
    EXPECT_EQ(w.GetFormat().cbSize, 6);
    ASSERT_EQ(w.GetFormatExtraSize(), 6u);
    EXPECT_EQ(Bytes(w.GetFormatExtra(), w.GetFormatExtra() + 6), extra);
    EXPECT_TRUE(w.IsFormatComplete());

    // cbSize claims more than the chunk holds: only what is there is given.
    Bytes cut = tools::FormatChunkBody(2, 1, 22050, 11100, 256, 4, extra);
    // Drops four of the six extra bytes while cbSize, stored in front of them, still says 6.
    cut.resize(cut.size() - 4);
    const Bytes lying = tools::BuildRiff("WAVE", {{"fmt ", cut}, {"data", Pcm()}});
    ASSERT_EQ(w.Parse(lying.data(), static_cast<DWORD>(lying.size())), 0);
    EXPECT_EQ(w.GetFormat().cbSize, 6);
    EXPECT_EQ(w.GetFormatExtraSize(), 2u);
    EXPECT_FALSE(w.IsFormatComplete());
}

TEST(RiffWave, FindsTheWaveAfterOtherTopLevelChunks)
{
    // This RIFF takes 12 + 8 + 10 = 30 bytes, and Parse has to step over it to reach the wave.
    Bytes file = tools::BuildRiff("AVI ", {{"junk", Bytes(10, 0)}});
    const Bytes wave = tools::BuildPcmWave(2, 44100, 16, Pcm());
    file.insert(file.end(), wave.begin(), wave.end());
    CRiffWave w;
    ASSERT_EQ(w.Parse(file.data(), static_cast<DWORD>(file.size())), 0);
    EXPECT_EQ(w.GetDataSize(), 1000u);
}
