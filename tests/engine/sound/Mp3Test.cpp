/*
 * Checks MP3 header parsing, whole conversion and piecewise streaming against reference decodes
 * and known PCM. Inputs are built in memory, either as header bytes over filler or as tones run
 * through the test encoders, so the expected sizes and samples are known beforehand. The
 * whole-file path opens a CAcm, sizes a buffer from it, converts once and cuts the result to the
 * converted size. The stream path opens a CMp3 and calls CopyPcm until enough bytes are collected.
 * There the answer 99 marks a read that ran out of sound, with zeros in the part it could not
 * fill.
 */
#include "engine/sound/CMp3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SoundTestSupport.h"
#include "engine/sound/CMp3Header.h"
#include "engine/sound/CRiffWave.h"
#include "engine/util/CLogFile.h"
#include "platform/win/DebugOutput.h"

using soundtest::Bytes;

namespace {

constexpr int kRate = 44100;

// The rate goes to the tone's length, to the samples and to the encoder. The three must agree, or
// the file would hold another pitch and duration than asked for.
Bytes EncodeTone(int channels, int rate, double seconds, const tools::Mp3Options& options = {}, double hz = 1000)
{
    return tools::EncodeMp3(tools::MakeTone16(rate, channels, {tools::Tone(hz, seconds, rate)}), channels, rate,
                            options);
}

const Bytes& Cbr2s()
{
    // Encoded on the first call and shared by the later ones, so the tests that use it compare
    // against the very same bytes.
    static const Bytes b = EncodeTone(2, kRate, 2.0);
    return b;
}

// A synthesised file: the header bytes, then filler up to size.
Bytes FakeMp3(std::initializer_list<BYTE> header, std::size_t size)
{
    Bytes b(header);
    // The filler holds no 0xFF, so no second frame header can be found in it. The header given at
    // the front is the one under test.
    b.resize(size, 0x55);
    return b;
}

// Builds a tag of 10 header bytes plus a zeroed body. The size field leaves out the header and
// carries 7 bits per byte with the top bit clear: 400 = 3 * 128 + 16 is written as 0, 0, 3, 16.
// Bodies of 2^28 bytes or more do not fit the four bytes.
Bytes Id3v2(DWORD bodySize)
{
    Bytes b = {'I', 'D', '3', 4, 0, 0};
    b.push_back(static_cast<BYTE>((bodySize >> 21) & 0x7F));
    b.push_back(static_cast<BYTE>((bodySize >> 14) & 0x7F));
    b.push_back(static_cast<BYTE>((bodySize >> 7) & 0x7F));
    b.push_back(static_cast<BYTE>(bodySize & 0x7F));
    b.resize(10 + bodySize, 0);
    return b;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Needs an open CAcm. Convert is given a pointer but no size, so the buffer must hold at least
// GetDestSize bytes; the 4096 extra keep a slightly larger result inside it. Cutting to
// GetConvertedSize makes a wrong count show up as a wrong length when the caller compares.
Bytes WholeConversion(CAcm& acm)
{
    Bytes out(acm.GetDestSize() + 4096, 0xAB);
    EXPECT_EQ(acm.Convert(out.data()), 0);
    out.resize(acm.GetConvertedSize());
    return out;
}

// Streams count bytes out of an open CMp3 in pieces, answers collected.
Bytes Stream(CMp3& mp3, std::size_t total, DWORD piece, int loop, std::vector<int>* answers = nullptr)
{
    Bytes out;
    // Whole pieces are requested, so the result is total rounded up to a multiple of piece: 300000
    // in pieces of 88200 gives four reads and 352800 bytes. Callers therefore compare a prefix or
    // use the real size.
    while (out.size() < total) {
        // The 0xAB fill makes bytes that CopyPcm leaves unwritten differ from silence.
        Bytes part(piece, 0xAB);
        const int a = mp3.CopyPcm(part.data(), piece, loop);
        if (answers)
            answers->push_back(a);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The index must not exceed b.size(). When it equals the size the range is empty and the answer is
// true.
bool AllZero(const Bytes& b, std::size_t from)
{
    return std::all_of(b.begin() + static_cast<long>(from), b.end(), [](BYTE v) { return v == 0; });
}

} // namespace

// Each bad file goes through three layers. Parse and CAcm::Open must give the same detailed code,
// while OpenStreaming folds them all into 1, and neither object may stay open afterwards.
TEST(Mp3Header, RefusalsAnswerTheirCodes)
{
    const Bytes tag = Id3v2(400);
    // Code 5 covers files of up to 128 bytes, and 6 a tag that leaves too little behind it: the
    // 400 byte tag takes 410 bytes and leaves 100. The later rows change the header bits one at a
    // time: 0xFB is MPEG-1 layer III, 0xF3 and 0xE3 change the version bits, 0xF9 clears the layer
    // bits, and the third byte holds the bit rate and sample rate indexes.
    struct Case {
        const char* what;
        Bytes data;
        int code;
    } cases[] = {
        {"100 bytes", FakeMp3({0xFF, 0xFB, 0x90, 0x44}, 100), 5},
        {"128 bytes", FakeMp3({0xFF, 0xFB, 0x90, 0x44}, 128), 5},
        {"ID3v2 leaves 100 bytes", Concat(tag, FakeMp3({0xFF, 0xFB, 0x90, 0x44}, 100)), 6},
        {"ID3v2 larger than the file", Concat(Id3v2(10), Bytes(200, 0)), 7},
        {"ID3v2 size past the end", [] { Bytes b = Id3v2(0); b[6] = 0x7F; b.resize(300, 0); return b; }(), 6},
        {"first byte 0x00", FakeMp3({0x00, 0xFB, 0x90, 0x44}, 500), 7},
        {"MPEG-2", FakeMp3({0xFF, 0xF3, 0x90, 0x44}, 500), 8},
        {"MPEG-2.5", FakeMp3({0xFF, 0xE3, 0x90, 0x44}, 500), 8},
        {"layer bits 00", FakeMp3({0xFF, 0xF9, 0x90, 0x44}, 500), 1},
        {"reserved rate", FakeMp3({0xFF, 0xFB, 0x9C, 0x44}, 500), 8},
        {"free-format bit rate", FakeMp3({0xFF, 0xFB, 0x00, 0x44}, 500), 8},
        {"bad bit rate", FakeMp3({0xFF, 0xFB, 0xF0, 0x44}, 500), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMp3Header h;
        EXPECT_EQ(h.Parse(c.data.data(), static_cast<DWORD>(c.data.size())), c.code);
        CAcm acm;
        EXPECT_EQ(acm.Open(c.data.data(), static_cast<DWORD>(c.data.size())), c.code);
        EXPECT_FALSE(acm.IsOpen());
        CMp3 mp3;
        EXPECT_EQ(mp3.OpenStreaming(c.data.data(), static_cast<DWORD>(c.data.size())), 1);
        EXPECT_FALSE(mp3.IsOpen());
    }
    CMp3Header h;
    // The layer case is not the last row of the table, so it is parsed once more directly before
    // the debug output is read. Any parse in between could replace the last message.
    const Bytes bad = FakeMp3({0xFF, 0xF9, 0x90, 0x44}, 500);
    h.Parse(bad.data(), static_cast<DWORD>(bad.size()));
    EXPECT_EQ(platform::LastDebugOutput(), "CAcm::Open MP3が無効なレイヤ");
}

// The frame length is expected in whole bytes, rounded down: for layer III at 128 kbit/s and 44100
// Hz, 144 * 128000 / 44100 = 417.96 gives 417. The fourth header byte selects the channels, its
// top two bits both set meaning mono, as in 0xC4.
TEST(Mp3Header, ReadsTheFirstFrameAndBuildsTheFormat)
{
    struct Case {
        Bytes data;
        int layer;
        DWORD kbps;
        DWORD rate;
        WORD channels;
        DWORD frame;
    } cases[] = {
        {FakeMp3({0xFF, 0xFB, 0x90, 0x44}, 1000), 3, 128, 44100, 2, 417},
        {FakeMp3({0xFF, 0xFB, 0x94, 0xC4}, 1000), 3, 128, 48000, 1, 384},
        {FakeMp3({0xFF, 0xFB, 0xE8, 0x00}, 1000), 3, 320, 32000, 2, 1440},
        {FakeMp3({0xFF, 0xFD, 0x90, 0x00}, 1000), 2, 160, 44100, 2, 522},
        {FakeMp3({0xFF, 0xFF, 0x10, 0xC0}, 1000), 1, 32, 44100, 1, 104},
    };
    for (const Case& c : cases) {
        CMp3Header h;
        ASSERT_EQ(h.Parse(c.data.data(), static_cast<DWORD>(c.data.size())), 0);
        EXPECT_EQ(h.GetLayer(), c.layer);
        EXPECT_EQ(h.GetBitRate(), c.kbps);
        EXPECT_EQ(h.GetSampleRate(), c.rate);
        EXPECT_EQ(h.GetChannels(), c.channels);
        EXPECT_EQ(h.GetFrameLength(), c.frame);
        const MPEGLAYER3WAVEFORMAT f = h.BuildFormat();
        EXPECT_EQ(f.wfx.wFormatTag, 0x55);
        EXPECT_EQ(f.wfx.nChannels, c.channels);
        EXPECT_EQ(f.wfx.nSamplesPerSec, c.rate);
        // One kbit/s is 125 bytes per second, so 128 kbit/s must appear as 16000.
        EXPECT_EQ(f.wfx.nAvgBytesPerSec, c.kbps * 125);
        EXPECT_EQ(f.wfx.nBlockAlign, 1);
        EXPECT_EQ(f.wfx.wBitsPerSample, 0);
        // These are the bytes that follow the plain WAVEFORMATEX: wID 2, fdwFlags 4 and three WORD
        // fields of 2 each.
        EXPECT_EQ(f.wfx.cbSize, 12);
        EXPECT_EQ(f.wID, 1);
        EXPECT_EQ(f.fdwFlags, 2u);
        EXPECT_EQ(f.nBlockSize, c.frame);
        EXPECT_EQ(f.nFramesPerBlock, 1);
        EXPECT_EQ(f.nCodecDelay, 1393);
    }
}

// The audio length must exclude both tags. With the trailer the file has 310 + 1000 + 128 = 1438
// bytes, and 1000 must remain.
TEST(Mp3Header, SkipsId3v2AndDropsId3v1)
{
    Bytes body = FakeMp3({0xFF, 0xFB, 0x90, 0x44}, 1000);
    const Bytes tagged = Concat(Id3v2(300), body);
    CMp3Header h;
    ASSERT_EQ(h.Parse(tagged.data(), static_cast<DWORD>(tagged.size())), 0);
    EXPECT_EQ(h.GetFrameOffset(), 310u);
    EXPECT_EQ(h.GetAudioLength(), 1000u);
    // An ID3v1 tag is the last 128 bytes of a file and is recognised by its leading TAG; the other
    // fields can stay zero.
    Bytes v1(128, 0);
    v1[0] = 'T';
    v1[1] = 'A';
    v1[2] = 'G';
    const Bytes trailed = Concat(tagged, v1);
    // The same object parses a second file, so values of the first parse must not linger.
    ASSERT_EQ(h.Parse(trailed.data(), static_cast<DWORD>(trailed.size())), 0);
    EXPECT_TRUE(h.HasId3v1());
    EXPECT_EQ(h.GetAudioLength(), 1000u);
}

// Tags must not alter a single decoded byte, so each tagged file is compared with the decode of
// the untagged one.
TEST(Mp3Decode, WholeConversionMatchesTheDirectDecodeWithTagsIgnored)
{
    const Bytes& plain = Cbr2s();
    const Bytes direct = soundtest::DecodeMp3Direct(plain);
    // Gapless: exactly the frames that were encoded.
    EXPECT_EQ(direct.size(), 2u * kRate * 4);

    tools::Mp3Options v2;
    v2.id3v2 = true;
    v2.id3v2Padding = 700;
    tools::Mp3Options v1;
    v1.id3v1 = true;
    tools::Mp3Options both;
    both.id3v1 = both.id3v2 = true;
    const tools::Mp3Options* variants[] = {nullptr, &v2, &v1, &both};
    // A null entry stands for the file without tags.
    for (const tools::Mp3Options* o : variants) {
        // Declared before acm, so the bytes outlive the object that was opened on them.
        const Bytes file = o ? EncodeTone(2, kRate, 2.0, *o) : plain;
        CAcm acm;
        ASSERT_EQ(acm.Open(file.data(), static_cast<DWORD>(file.size())), 0);
        const WAVEFORMATEX* dest = acm.GetDestFormat();
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(*dest, MakePcm16Format(2, kRate));
        EXPECT_EQ(WholeConversion(acm), direct);
    }
}

// A mono file at another rate shows that the output format is taken from the file: one second
// gives 32000 samples of 2 bytes. The pitch is checked too, because 220 or 880 would win if
// samples were doubled or dropped.
TEST(Mp3Decode, FormatFollowsTheFile)
{
    const Bytes file = EncodeTone(1, 32000, 1.0, {}, 440);
    CAcm acm;
    ASSERT_EQ(acm.Open(file.data(), static_cast<DWORD>(file.size())), 0);
    EXPECT_EQ(*acm.GetDestFormat(), MakePcm16Format(1, 32000));
    const Bytes pcm = WholeConversion(acm);
    EXPECT_EQ(pcm.size(), 32000u * 2);
    EXPECT_EQ(soundtest::DominantFrequency(pcm, 1, 32000, 8000, 8000, {220, 440, 880}), 440);
}

TEST(Mp3Stream, NonLoopingEqualsTheDirectDecodeThenEnds)
{
    tools::Mp3Options vbr;
    vbr.vbr = true;
    vbr.vbrQuality = 6;
    const Bytes vbrFile = EncodeTone(2, kRate, 3.0, vbr, 440);
    const Bytes shortFile = EncodeTone(2, kRate, 0.5);
    for (const Bytes* file : {&Cbr2s(), &vbrFile, &shortFile}) {
        const Bytes direct = soundtest::DecodeMp3Direct(*file);
        // The pieces run from much smaller than the sound to larger than the longest one, so a
        // read may need a fraction of the decoded data or all of it at once.
        for (DWORD piece : {4096u, 88200u, 176400u, 2000000u}) {
            SCOPED_TRACE(piece);
            CMp3 mp3;
            ASSERT_EQ(mp3.OpenStreaming(file->data(), static_cast<DWORD>(file->size())), 0);
            std::vector<int> answers;
            // The extra byte forces a read past the end even when the pieces fit exactly. Two
            // seconds are 352800 bytes, which four reads of 88200 deliver in full without a 99;
            // the fifth finds nothing left and answers it.
            const Bytes got = Stream(mp3, direct.size() + 1, piece, 0, &answers);
            ASSERT_TRUE(std::equal(direct.begin(), direct.end(), got.begin()));
            EXPECT_TRUE(AllZero(got, direct.size()));
            EXPECT_EQ(answers.back(), 99);
            // The end is reported by the read that comes up short, not by one that was still
            // filled completely, so 99 appears once here.
            EXPECT_EQ(std::count(answers.begin(), answers.end(), 99), 1);
            // Filled with ones, so the zeros checked below must have been written by CopyPcm.
            // Reading on after the end stays silent.
            Bytes more(5000, 1);
            EXPECT_EQ(mp3.CopyPcm(more.data(), 5000, 0), 99);
            EXPECT_TRUE(AllZero(more, 0));
        }
    }
}

// The sound is about 123480 bytes and the piece 88200, so the seam falls inside a read and at a
// different place on each pass. The modulo comparison would catch a gap, a repeated block or a
// lost sample there.
TEST(Mp3Stream, LoopingNeverEndsAndRepeatsTheStartExactly)
{
    const Bytes file = EncodeTone(2, kRate, 0.7, {}, 440);
    const Bytes direct = soundtest::DecodeMp3Direct(file);
    CMp3 mp3;
    ASSERT_EQ(mp3.OpenStreaming(file.data(), static_cast<DWORD>(file.size())), 0);
    std::vector<int> answers;
    const Bytes got = Stream(mp3, direct.size() * 4, 88200, 1, &answers);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 99), 0);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], direct[i % direct.size()]) << "byte " << i;
}

TEST(Mp3Stream, RewindStartsAgain)
{
    const Bytes direct = soundtest::DecodeMp3Direct(Cbr2s());
    CMp3 mp3;
    ASSERT_EQ(mp3.OpenStreaming(Cbr2s().data(), static_cast<DWORD>(Cbr2s().size())), 0);
    // Three pieces leave 52800 of the 352800 bytes unread, so the rewind happens in the middle of
    // the sound.
    Stream(mp3, 300000, 100000, 0);
    mp3.Rewind();
    const Bytes again = Stream(mp3, 50000, 50000, 0);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), direct.begin()));
    EXPECT_EQ(mp3.Close(), 0);
    // Closing an already closed stream answers 1, which tells it apart from the first close.
    EXPECT_EQ(mp3.Close(), 1);
    mp3.Rewind(); // closed: nothing happens
    Bytes silent(100, 1);
    // A closed stream answers 99 and writes silence even with the loop flag set, so a caller's
    // buffer never keeps old contents.
    EXPECT_EQ(mp3.CopyPcm(silent.data(), 100, 1), 99);
    EXPECT_TRUE(AllZero(silent, 0));
}

// PCM must come out byte for byte, with block edges, a partial last block and more data than the
// ring holds, each read in small, medium and oversized pieces.
TEST(Mp3Stream, PcmWaveStreamsExactly)
{
    struct Case {
        int channels;
        int rate;
        int bits;
        std::uint32_t frames;
    } cases[] = {
        {2, 44100, 16, 11520 * 3},      // an exact number of blocks
        {2, 44100, 16, 11520 * 3 + 17}, // and not
        {1, 22050, 16, 5000},
        {1, 11025, 8, 3001},
        {2, 48000, 16, 11520 * 40 + 5}, // longer than the ring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.rate << " " << c.bits << "bit " << c.frames);
        const Bytes pcm = tools::MakeTonePcm(c.rate, c.channels, c.bits, {{440, c.frames}});
        const Bytes wave = tools::BuildPcmWave(c.channels, c.rate, c.bits, pcm);
        for (int loop : {0, 1}) {
            for (DWORD piece : {1000u, 176400u, 3000000u}) {
                SCOPED_TRACE(testing::Message() << "loop " << loop << " piece " << piece);
                CMp3 mp3;
                ASSERT_EQ(mp3.OpenStreaming(wave.data(), static_cast<DWORD>(wave.size())), 0);
                const WAVEFORMATEX* f = mp3.GetDestFormat();
                ASSERT_NE(f, nullptr);
                // PCM keeps its own sample size instead of being widened to 16 bits: 8-bit mono
                // has a block of 1 byte, 16-bit stereo one of 4.
                EXPECT_EQ(f->nBlockAlign, c.channels * c.bits / 8);
                std::vector<int> answers;
                // Twice the sound plus one byte takes a looping stream through a full second pass
                // and into a third.
                const Bytes got = Stream(mp3, pcm.size() * 2 + 1, piece, loop, &answers);
                ASSERT_TRUE(std::equal(pcm.begin(), pcm.end(), got.begin()));
                if (loop) {
                    EXPECT_EQ(std::count(answers.begin(), answers.end(), 99), 0);
                    for (std::size_t i = pcm.size(); i < got.size(); ++i)
                        ASSERT_EQ(got[i], pcm[i % pcm.size()]) << "byte " << i;
                } else {
                    // The number of 99 answers is not checked here, since reading goes on for a
                    // whole further length and small pieces give many of them.
                    EXPECT_TRUE(AllZero(got, pcm.size()));
                    EXPECT_EQ(answers.back(), 99);
                }
            }
        }
    }
}

// Code 4 means no format chunk, 5 no data chunk after it, 2 an empty input and 1 content that
// nothing can decode. Data placed before the format counts as absent, so the chunk order matters.
TEST(Mp3Stream, OpenAnswers)
{
    const Bytes pcm = tools::MakeTonePcm(22050, 1, 16, {{440, 1000}});
    const Bytes fmt = tools::FormatChunkBody(1, 1, 22050, 44100, 2, 16);
    struct Case {
        const char* what;
        Bytes data;
        int code;
    } cases[] = {
        {"no fmt", tools::BuildRiff("WAVE", {{"data", pcm}}), 4},
        {"data before fmt", tools::BuildRiff("WAVE", {{"data", pcm}, {"fmt ", fmt}}), 5},
        {"no data", tools::BuildRiff("WAVE", {{"fmt ", fmt}}), 5},
        {"unknown format", tools::BuildRiff("WAVE", {{"fmt ", tools::FormatChunkBody(0x161, 2, 44100, 16000, 2, 16,
                                                                                       Bytes(10, 0))},
                                                      {"data", pcm}}),
         1},
        {"ADPCM with its coefficients cut off",
         tools::BuildRiff("WAVE", {{"fmt ", [] {
                                        Bytes b = tools::FormatChunkBody(2, 1, 22050, 11100, 256, 4, Bytes(32, 0));
                                        // Removes the last 20 of the 32 extra bytes, so the
                                        // decoder's coefficients are incomplete although the tag
                                        // names a known format.
                                        b.resize(b.size() - 20);
                                        return b;
                                    }()},
                                   {"data", pcm}}),
         1},
        {"junk", Bytes(500, 0x11), 1},
        {"empty", Bytes(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMp3 mp3;
        EXPECT_EQ(mp3.OpenStreaming(c.data.data(), static_cast<DWORD>(c.data.size())), c.code);
        EXPECT_FALSE(mp3.IsOpen());
    }
}

// The same frames wrapped in a RIFF file must decode like the bare MP3, through CAcm as well as
// through CMp3.
TEST(Mp3InRiff, StaticAndStreamDecodeTheFrames)
{
    const Bytes& mp3 = Cbr2s();
    const Bytes direct = soundtest::DecodeMp3Direct(mp3);
    const Bytes wave = tools::BuildMp3Wave(mp3, 2, kRate, 128);

    CRiffWave riff;
    ASSERT_EQ(riff.Parse(wave.data(), static_cast<DWORD>(wave.size())), 0);
    EXPECT_EQ(riff.GetFormat().wFormatTag, WAVE_FORMAT_MPEGLAYER3);
    EXPECT_EQ(riff.GetFormat().nBlockAlign, 1);
    CAcm acm;
    ASSERT_EQ(acm.OpenStream(riff), 0);
    EXPECT_EQ(WholeConversion(acm), direct);

    CMp3 stream;
    ASSERT_EQ(stream.OpenStreaming(wave.data(), static_cast<DWORD>(wave.size())), 0);
    // The format states a block of 1 byte, which is no useful amount to feed a decoder, so the
    // stream has to choose a larger block itself.
    EXPECT_GT(stream.GetBlockSize(), 1u);
    const Bytes got = Stream(stream, direct.size() + 1, 176400, 0);
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), got.begin()));
}

// These codecs lose detail, so the result is compared with the original by its error level, and
// the stream with the whole conversion byte for byte.
TEST(OtherWaveFormats, ConvertThroughSndfile)
{
    const std::vector<std::int16_t> tone = tools::MakeTone16(22050, 2, {tools::Tone(440, 0.5, 22050)});
    const Bytes original = tools::ToBytes(tone);
    for (tools::WaveCodec codec :
         {tools::WaveCodec::MsAdpcm, tools::WaveCodec::ImaAdpcm, tools::WaveCodec::MuLaw, tools::WaveCodec::ALaw}) {
        SCOPED_TRACE(static_cast<int>(codec));
        const Bytes file = tools::EncodeWaveWithSndfile(tone, 2, 22050, codec);
        ASSERT_FALSE(file.empty());
        CRiffWave riff;
        ASSERT_EQ(riff.Parse(file.data(), static_cast<DWORD>(file.size())), 0);
        ASSERT_NE(riff.GetFormat().wFormatTag, WAVE_FORMAT_PCM);
        CAcm acm;
        ASSERT_EQ(acm.OpenStream(riff), 0);
        EXPECT_EQ(*acm.GetDestFormat(), MakePcm16Format(2, 22050));
        const Bytes pcm = WholeConversion(acm);
        // ADPCM fills out its last block.
        ASSERT_GE(pcm.size(), original.size());
        // Allows 2048 extra stereo frames of 4 bytes each for the padded block.
        EXPECT_LT(pcm.size(), original.size() + 4 * 2048);
        Bytes diff(original.size());
        for (std::size_t i = 0; i + 1 < original.size(); i += 2) {
            // Joins a little-endian pair and lets the cast restore the sign: 0x18 and 0xFC give
            // 0xFC18, which is -1000.
            const int a = static_cast<std::int16_t>(original[i] | (original[i + 1] << 8));
            const int b = static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8));
            const int d = a - b;
            diff[i] = static_cast<BYTE>(d & 0xFF);
            diff[i + 1] = static_cast<BYTE>((d >> 8) & 0xFF);
        }
        // Rms counts 16-bit samples, hence half the byte size. The error may reach 5 percent of
        // the original's level.
        EXPECT_LT(soundtest::Rms(diff, 0, diff.size() / 2), 0.05 * soundtest::Rms(original, 0, original.size() / 2));

        CMp3 stream;
        ASSERT_EQ(stream.OpenStreaming(file.data(), static_cast<DWORD>(file.size())), 0);
        const Bytes streamed = Stream(stream, pcm.size() + 1, 30000, 0);
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), streamed.begin()));
    }
}

// One object goes through the refusals first, so the later success also shows that a failed open
// leaves nothing behind that blocks the next.
TEST(CAcmOpenStream, AnswersItsCodes)
{
    const Bytes pcm(4000, 0);
    WAVEFORMATEX wma{0x161, 2, 44100, 16000, 2, 16, 10};
    WAVEFORMATEX adpcm{WAVE_FORMAT_ADPCM, 1, 22050, 11100, 256, 4, 32};
    // Just the tag is changed to MP3; the 4000 zero bytes contain no frame header.
    WAVEFORMATEX mp3 = MakePcm16Format(2, 44100);
    mp3.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    WAVEFORMATEX pcm16 = MakePcm16Format(2, 44100);
    CAcm acm;
    EXPECT_EQ(acm.OpenStream(&wma, pcm.data(), 4000), 1);
    EXPECT_EQ(acm.OpenStream(&adpcm, pcm.data(), 4000), 1); // its extra bytes are missing
    EXPECT_EQ(acm.OpenStream(&mp3, pcm.data(), 4000), 4);   // nothing decodes
    EXPECT_EQ(acm.OpenStream(&pcm16, pcm.data(), 0), 4);
    // The last open failed, so Convert must answer 1 before it touches the null target.
    EXPECT_EQ(acm.Convert(nullptr), 1);
    ASSERT_EQ(acm.OpenStream(&pcm16, pcm.data(), 4000), 0);
    EXPECT_EQ(acm.GetDestSize(), 4000u);
    acm.Close();
    EXPECT_EQ(acm.GetDestFormat(), nullptr);
    EXPECT_EQ(acm.GetDestSize(), 0u);
}
