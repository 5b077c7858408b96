/*
 * Checks COggVorbis against straight decodes of small Ogg files: opening, reading in pieces,
 * ending, looping and the memory callbacks beneath the decoder. A typical case opens a fixture,
 * sets a loop point if needed, reads, and compares the bytes with the fixture's reference. Read
 * fills the target completely, keeping surplus decoded bytes in a carry for the next call and
 * writing zeros once the sound is over. Its answer tells the cases apart: 0 when the carry alone
 * sufficed, 1 when data was decoded, 99 when the sound ended. The callback tests attach plain
 * memory instead of a real stream.
 */
#include "engine/sound/COggVorbis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SoundTestSupport.h"
#include "engine/util/CLogFile.h"

using soundtest::Bytes;

namespace {

// Makes a single Read and returns the whole target, silent tail included. The 0xAB fill exposes
// bytes that Read left unwritten, and answer must not be null.
Bytes ReadAll(COggVorbis& ogg, DWORD count, int loop, int* answer)
{
    Bytes out(count, 0xAB);
    *answer = ogg.Read(out.data(), count, loop);
    return out;
}

// Checks the half-open range from..to, which must lie inside b with from not above to. An empty
// range counts as silent.
bool AllZero(const Bytes& b, std::size_t from, std::size_t to)
{
    return std::all_of(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to),
                       [](std::uint8_t v) { return v == 0; });
}

// Joining two complete Ogg files end to end gives a chained stream, which the format permits.
Bytes Concat(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace

// The checks come in order: a null pointer or zero size gives 1, a wrong four-byte magic 2, and a
// stream that fails behind a good magic 3. OpenCopy reports that last case as 1 instead, so its 1
// does not prove that the input was empty.
TEST(OggVorbisOpen, AnswersEveryCode)
{
    const Bytes& good = soundtest::StepStereoOgg().file;
    const Bytes riff = tools::BuildPcmWave(2, 44100, 16, Bytes(400, 0));
    Bytes junk = {'O', 'g', 'g', 'S'};
    junk.resize(600, 0x5A);
    // One byte short of the magic, so it must be refused as not Ogg without reading a fourth byte.
    const BYTE three[] = {'O', 'g', 'g'};

    struct Case {
        const char* what;
        const BYTE* data;
        DWORD size;
        int open;
        int openCopy;
    } cases[] = {
        {"null", nullptr, 100, 1, 1},
        {"empty", good.data(), 0, 1, 1},
        {"RIFF", riff.data(), static_cast<DWORD>(riff.size()), 2, 2},
        {"three bytes", three, 3, 2, 2},
        {"OggS then junk", junk.data(), static_cast<DWORD>(junk.size()), 3, 1},
        {"valid", good.data(), static_cast<DWORD>(good.size()), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COggVorbis a;
        EXPECT_EQ(a.Open(c.data, c.size), c.open);
        EXPECT_EQ(a.IsOpen(), c.open == 0);
        COggVorbis b;
        EXPECT_EQ(b.OpenCopy(c.data, c.size), c.openCopy);
        EXPECT_EQ(b.IsOpen(), c.openCopy == 0);
    }
}

// The output is 16-bit PCM at the file's own channels and rate: a stereo frame takes 4 bytes, a
// mono frame 2. The total has to match the reference decode to the byte, since callers can size
// buffers by it.
TEST(OggVorbisOpen, BuildsTheFormatAndTotal)
{
    for (const auto* f : {&soundtest::StepStereoOgg(), &soundtest::ShortMonoOgg()}) {
        COggVorbis ogg;
        ASSERT_EQ(ogg.OpenCopy(f->file.data(), static_cast<DWORD>(f->file.size())), 0);
        const WAVEFORMATEX* fmt = ogg.GetFormat();
        ASSERT_NE(fmt, nullptr);
        EXPECT_EQ(fmt->wFormatTag, 1);
        EXPECT_EQ(fmt->nChannels, f->channels);
        EXPECT_EQ(fmt->nSamplesPerSec, static_cast<DWORD>(f->rate));
        EXPECT_EQ(fmt->wBitsPerSample, 16);
        EXPECT_EQ(fmt->nBlockAlign, f->channels * 2);
        EXPECT_EQ(fmt->nAvgBytesPerSec, static_cast<DWORD>(f->channels * 2 * f->rate));
        EXPECT_EQ(fmt->cbSize, 18);
        EXPECT_EQ(ogg.GetTotalBytes(), f->reference.size());
    }
}

TEST(OggVorbisOpen, FailedOpenLeavesTheOldStreamUntouchedOnlyForBadMagic)
{
    const Bytes& good = soundtest::StepStereoOgg().file;
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(good.data(), static_cast<DWORD>(good.size())), 0);
    const BYTE riff[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    // The magic is checked before the old stream is given up. This must run before the junk case,
    // which closes the stream.
    EXPECT_EQ(ogg.Open(riff, sizeof riff), 2);
    EXPECT_TRUE(ogg.IsOpen()); // "nothing changes"
    Bytes junk = {'O', 'g', 'g', 'S'};
    junk.resize(300, 1);
    // With the right magic the old stream is closed before the new one is tried, so a failure here
    // leaves nothing open.
    EXPECT_EQ(ogg.Open(junk.data(), static_cast<DWORD>(junk.size())), 3);
    EXPECT_FALSE(ogg.IsOpen());
}

// One output format is announced for the entire file, so a later link with another rate or channel
// count must already be refused on opening, not while reading.
TEST(OggVorbisOpen, RefusesChainsThatChangeFormat)
{
    const auto tone = [](int ch, int rate) { return tools::MakeTone16(rate, ch, {tools::Tone(440, 0.2, rate)}); };
    const Bytes a = tools::EncodeOgg(tone(2, 44100), 2, 44100, {0.3f, 1});
    const Bytes sameFormat = tools::EncodeOgg(tone(2, 44100), 2, 44100, {0.3f, 2});
    const Bytes otherRate = tools::EncodeOgg(tone(2, 22050), 2, 22050, {0.3f, 3});
    const Bytes mono = tools::EncodeOgg(tone(1, 44100), 1, 44100, {0.3f, 4});

    // A chain of one format plays every link, the first included.
    const Bytes good = Concat(a, sameFormat);
    const Bytes whole = soundtest::DecodeOggDirectFrom(good, 0);
    // Both links last 0.2 s, so the chain must decode to twice the bytes of one link.
    EXPECT_EQ(whole.size(), soundtest::DecodeOggDirect(a).size() * 2);
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(good.data(), static_cast<DWORD>(good.size())), 0);
    EXPECT_EQ(ogg.GetTotalBytes(), whole.size());
    // The 100 spare bytes make the read run past the end, which is why 99 is expected although the
    // whole sound was delivered.
    Bytes got(whole.size() + 100);
    EXPECT_EQ(ogg.Read(got.data(), static_cast<DWORD>(got.size()), 0), 99);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), got.begin()));
    for (const Bytes* second : {&otherRate, &mono}) {
        const Bytes chain = Concat(a, *second);
        COggVorbis bad;
        // The same refusal is 3 from Open and 1 from OpenCopy.
        EXPECT_EQ(bad.Open(chain.data(), static_cast<DWORD>(chain.size())), 3);
        EXPECT_EQ(bad.OpenCopy(chain.data(), static_cast<DWORD>(chain.size())), 1);
        EXPECT_FALSE(bad.IsOpen());
    }
}

TEST(OggVorbisRead, ChunkedReadsEqualTheStraightDecode)
{
    const auto& f = soundtest::StepStereoOgg();
    // Sizes just below, at and just above 4096 probe the edges of the carry, 1000 lets several
    // reads be served from one decoded block, and the odd sizes split samples between reads.
    for (DWORD piece : {1000u, 4095u, 4096u, 4097u, 30000u, 176400u}) {
        SCOPED_TRACE(piece);
        COggVorbis ogg;
        ASSERT_EQ(ogg.Open(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
        Bytes all;
        for (;;) {
            // Taken before the read, because the expected answer depends on what was left over
            // from the previous one. The leftover has to stay below kCarrySize.
            const DWORD carry = ogg.GetCarryCount();
            ASSERT_LT(carry, COggVorbis::kCarrySize);
            int answer = -1;
            const Bytes got = ReadAll(ogg, piece, 0, &answer);
            all.insert(all.end(), got.begin(), got.end());
            // The ending read is partly or wholly silence and follows neither of the rules below,
            // so it leaves the loop first.
            if (answer == 99)
                break;
            // A carry that covers the piece is used without decoding and shrinks by that amount:
            // with 3096 bytes carried, a read of 1000 answers 0 and leaves 2096.
            if (carry >= piece) {
                EXPECT_EQ(answer, 0);
                EXPECT_EQ(ogg.GetCarryCount(), carry - piece);
            } else {
                EXPECT_EQ(answer, 1);
            }
        }
        // The last read is full length with zeros behind the sound, so the collected bytes may
        // exceed the reference.
        ASSERT_GE(all.size(), f.reference.size());
        EXPECT_TRUE(std::equal(f.reference.begin(), f.reference.end(), all.begin()));
        EXPECT_TRUE(AllZero(all, f.reference.size(), all.size()));
    }
}

TEST(OggVorbisRead, EndsWithAnExactSilentTail)
{
    const auto& f = soundtest::StepStereoOgg();
    const DWORD total = static_cast<DWORD>(f.reference.size());
    // Three tenths of the total, rounded up to whole stereo frames of 4 bytes. For a total of 100
    // this gives 32: three pieces reach 96 and stay inside, the fourth reaches 128 and has to end.
    const DWORD piece = (total * 3 / 10 + 3) & ~3u; // four pieces reach past the end
    COggVorbis ogg;
    // An empty reference would pass size 0 and fail the open at once, rather than let the
    // comparisons below succeed on nothing.
    ASSERT_EQ(ogg.Open(f.file.data(), total ? static_cast<DWORD>(f.file.size()) : 0), 0);
    Bytes all;
    std::vector<int> answers;
    for (int i = 0; i < 4; ++i) {
        int answer = -1;
        const Bytes got = ReadAll(ogg, piece, 0, &answer);
        answers.push_back(answer);
        all.insert(all.end(), got.begin(), got.end());
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 99}));
    EXPECT_TRUE(std::equal(f.reference.begin(), f.reference.end(), all.begin()));
    EXPECT_TRUE(AllZero(all, total, all.size()));
    // After the end every read is silence.
    int answer = -1;
    const Bytes more = ReadAll(ogg, 5000, 0, &answer);
    EXPECT_EQ(answer, 99);
    EXPECT_TRUE(AllZero(more, 0, more.size()));
}

// Passing the end inside a read must not show in the answer: it stays 1, and byte ref.size()
// equals byte 0 again. For the 0.3 s mono sound the loop point of 500 ms lies past the end, so
// using it by mistake would end the read with 99.
TEST(OggVorbisRead, LoopFlagContinuesWithTheFirstSamples)
{
    for (const auto* f : {&soundtest::StepStereoOgg(), &soundtest::ShortMonoOgg()}) {
        const Bytes& ref = f->reference;
        // Three passes and a bit in one read: a short sound repeats many
        // times within one target.
        const DWORD count = static_cast<DWORD>(ref.size() * 3 + 1234 * f->channels * 2);
        COggVorbis ogg;
        ASSERT_EQ(ogg.Open(f->file.data(), static_cast<DWORD>(f->file.size())), 0);
        ogg.SetLoopPoint(500); // the loop flag wins over a loop point
        int answer = -1;
        const Bytes got = ReadAll(ogg, count, 1, &answer);
        EXPECT_EQ(answer, 1);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], ref[i % ref.size()]) << "byte " << i;
    }
}

// Without the loop flag the sound plays once in full, then repeats from the loop point to the end.
// The expected part after the first pass comes from a separate decode that starts at that sample.
TEST(OggVorbisRead, LoopPointContinuesFromThatSample)
{
    const auto& f = soundtest::TwoToneOgg();
    const Bytes& ref = f.reference;
    // Loop points are milliseconds and the decoder seeks by sample: at 44100 Hz, 2000 ms is sample
    // 88200.
    const std::int64_t sample = 2000 * static_cast<std::int64_t>(f.rate) / 1000;
    const Bytes tail = soundtest::DecodeOggDirectFrom(f.file, sample);
    ASSERT_FALSE(tail.empty());

    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
    ogg.SetLoopPoint(2000);
    // Covers the full sound, two repeats of the tail and the start of a third, so the seam is
    // crossed more than once.
    const DWORD count = static_cast<DWORD>(ref.size() + tail.size() * 2 + 1000);
    int answer = -1;
    const Bytes got = ReadAll(ogg, count, 0, &answer);
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(std::equal(ref.begin(), ref.end(), got.begin()));
    for (std::size_t i = ref.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], tail[(i - ref.size()) % tail.size()]) << "byte " << i;
    // And it is the second tone that repeats.
    EXPECT_EQ(soundtest::DominantFrequency(got, 2, f.rate, ref.size() / 4 + 4410, 4410, {440, 880}), 880);
}

// When a jump back yields no data, repeating it would never fill the target. Read has to give up
// with 99 and silence, after delivering whatever the first pass contained. A loop point exactly at
// the end, 300 ms in a 0.3 s sound, counts as such a case too.
TEST(OggVorbisRead, EndsWhenLoopingCannotProgress)
{
    struct Case {
        const char* what;
        const soundtest::OggFixture* f;
        DWORD loopPoint;
        int loop;
    } cases[] = {
        {"empty stream, loop flag", &soundtest::EmptyOgg(), 0, 1},
        {"empty stream, loop point", &soundtest::EmptyOgg(), 100, 0},
        {"loop point past the end", &soundtest::ShortMonoOgg(), 10000, 0},
        {"loop point at the end", &soundtest::ShortMonoOgg(), 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COggVorbis ogg;
        ASSERT_EQ(ogg.Open(c.f->file.data(), static_cast<DWORD>(c.f->file.size())), 0);
        ogg.SetLoopPoint(c.loopPoint);
        // The additional 44100 bytes make sure that the read goes beyond the sound and has to try
        // the loop.
        const DWORD count = static_cast<DWORD>(c.f->reference.size() + 44100);
        int answer = -1;
        const Bytes got = ReadAll(ogg, count, c.loop, &answer);
        EXPECT_EQ(answer, 99);
        EXPECT_TRUE(std::equal(c.f->reference.begin(), c.f->reference.end(), got.begin()));
        EXPECT_TRUE(AllZero(got, c.f->reference.size(), got.size()));
    }
}

// The loop point belongs to the object and not to the open stream: it can be set before opening
// and is kept by Close. Someone reusing an object must set it anew if the next sound needs
// another.
TEST(OggVorbisRead, LoopPointSurvivesCloseAndOpen)
{
    const auto& f = soundtest::ShortMonoOgg();
    COggVorbis ogg;
    ogg.SetLoopPoint(2000);
    ASSERT_EQ(ogg.OpenCopy(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
    ogg.Close();
    EXPECT_EQ(ogg.GetLoopPoint(), 2000u);
    // A stale loop point beyond this short sound ends it instead of hanging.
    ASSERT_EQ(ogg.OpenCopy(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
    int answer = -1;
    ReadAll(ogg, 88200, 0, &answer);
    EXPECT_EQ(answer, 99);
}

TEST(OggVorbisRead, SeekAndCarryRewind)
{
    const auto& f = soundtest::StepStereoOgg();
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
    int answer = -1;
    // Asks for 30001 stereo frames and one extra 16-bit sample, so the read stops in the middle of
    // a frame.
    ReadAll(ogg, 30001 * 4 + 2, 0, &answer);
    // The decoder is ahead of the delivered bytes by what sits in the carry. The tolerance is 4096
    // bytes, which is 1024 frames or about 23 ms.
    EXPECT_NEAR(ogg.TellSeconds(), 30001.0 / 44100, 4096.0 / 4 / 44100);
    // Bytes in the carry belong to the old position and would come out ahead of the first samples,
    // so the carry is emptied along with the seek.
    ogg.ResetCarry();
    EXPECT_EQ(ogg.GetCarryCount(), 0u);
    ogg.SeekMs(0);
    const Bytes again = ReadAll(ogg, 50000, 0, &answer);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), f.reference.begin()));
}

// Every query on an object that was never opened has a harmless answer, and Read ends with silence
// even when asked to loop. SeekMs and Close have no result to check here; returning normally is
// what counts.
TEST(OggVorbisClosed, AnswersNothing)
{
    COggVorbis ogg;
    EXPECT_EQ(ogg.GetTotalBytes(), 0u);
    EXPECT_EQ(ogg.GetFormat(), nullptr);
    EXPECT_EQ(ogg.TellSeconds(), 0.0);
    int answer = -1;
    const Bytes got = ReadAll(ogg, 1000, 1, &answer);
    EXPECT_EQ(answer, 99);
    EXPECT_TRUE(AllZero(got, 0, got.size()));
    ogg.SeekMs(100);
    ogg.Close();
}

// The decoder reaches the file through these four functions, which take the object as an untyped
// handle and follow the stdio conventions for seek and tell.
TEST(OggVorbisCallbacks, MemoryFileTable)
{
    // The contents do not matter here, since the table looks at positions only.
    const BYTE data[100] = {};
    COggVorbis ogg;
    ogg.AttachMemoryForTest(data, sizeof data);
    // A target before the start is refused with -1 and the position stays at 10: from 10, an
    // offset of -11 would land at -1, while -10 lands exactly on 0 and is accepted.
    struct Case {
        DWORD start;
        ogg_int64_t offset;
        int origin;
        int answer;
        long position;
    } cases[] = {
        {10, 20, SEEK_SET, 0, 20},
        {10, -5, SEEK_SET, -1, 10},
        {10, 5, SEEK_CUR, 0, 15},
        {10, -11, SEEK_CUR, -1, 10},
        {10, -10, SEEK_CUR, 0, 0},
        {10, 0, SEEK_END, 0, 100},
        {10, -30, SEEK_END, 0, 70},
        {10, 50, SEEK_END, 0, 150}, // past the end is allowed
        {10, -101, SEEK_END, -1, 10},
        {10, 0x100000005LL, SEEK_SET, 0, 5}, // only the low 32 bits
        {10, 7, 9, 0, 0},                    // invalid origin: position 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        // Puts the position back to the row's start, so no row depends on the one before it.
        ASSERT_EQ(COggVorbis::fseek_memory(&ogg, c.start, SEEK_SET), 0);
        EXPECT_EQ(COggVorbis::fseek_memory(&ogg, c.offset, c.origin), c.answer);
        EXPECT_EQ(COggVorbis::ftell_memory(&ogg), c.position);
    }
    // An unknown origin is logged, and the message is read at once while it is still the last one.
    COggVorbis::fseek_memory(&ogg, 0, 5);
    EXPECT_EQ(EngineLog().GetLast(), "COggVorbis::fseek_memoryで無効なorigin");

    // A null handle gives -1 from each callback; for fread_memory this is the largest size_t,
    // since its result is unsigned.
    EXPECT_EQ(COggVorbis::fseek_memory(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(COggVorbis::ftell_memory(nullptr), -1);
    EXPECT_EQ(COggVorbis::fclose_memory(nullptr), -1);
    EXPECT_EQ(COggVorbis::fclose_memory(&ogg), 0);
    BYTE target[64];
    EXPECT_EQ(COggVorbis::fread_memory(target, 1, 10, nullptr), static_cast<std::size_t>(-1));
}

// Each byte holds its own index, so a copied value shows which offset it was read from.
TEST(OggVorbisCallbacks, ReadCopiesWhatRemains)
{
    BYTE data[100];
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<BYTE>(i);
    COggVorbis ogg;
    ogg.AttachMemoryForTest(data, sizeof data);
    BYTE target[64] = {};
    // A zero element size or count must answer 0 before anything is divided or copied.
    EXPECT_EQ(COggVorbis::fread_memory(target, 0, 10, &ogg), 0u);
    EXPECT_EQ(COggVorbis::fread_memory(target, 10, 0, &ogg), 0u);
    COggVorbis::fseek_memory(&ogg, 93, SEEK_SET);
    // 7 bytes remain: all are copied, the answer counts whole elements.
    EXPECT_EQ(COggVorbis::fread_memory(target, 3, 10, &ogg), 2u);
    // The incomplete third element was consumed as well, so the position is at the end, not at 99.
    EXPECT_EQ(COggVorbis::ftell_memory(&ogg), 100);
    EXPECT_EQ(target[6], 99);
    EXPECT_EQ(COggVorbis::fread_memory(target, 1, 10, &ogg), 0u);
    // Position 150 lies behind the 100 bytes. The remaining amount must count as 0 here; an
    // unsigned 100 - 150 would turn into a huge length.
    COggVorbis::fseek_memory(&ogg, 50, SEEK_END);
    EXPECT_EQ(COggVorbis::fread_memory(target, 1, 10, &ogg), 0u);
}
