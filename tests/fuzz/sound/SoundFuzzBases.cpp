/*
 * Supplies the sound fuzzers with small well-formed files and turns fuzzer input into damaged
 * copies of them. Each list of bases is encoded from generated tones on first use and then shared,
 * unchanged, for the life of the process. A fuzzer passes the same list to WriteSeeds at start-up
 * and to MakeInput on each run, because an input names its base by position in that list.
 */
#include "SoundFuzzBases.h"

#include "tests/fuzz/FuzzSeeds.h"

#include "tools/sound/Mp3Writer.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/SndfileWaveWriter.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace soundfuzz {

namespace {

std::vector<std::int16_t> ShortTone(int rate, int channels)
{
    return tools::MakeTone16(rate, channels, {tools::Tone(440, 0.15, rate)});
}

} // namespace

const std::vector<Bytes>& WaveBases()
{
    // Reordering or adding entries changes which base a stored input selects, as the index is
    // taken modulo the list's size.
    static const std::vector<Bytes> bases = [] {
        std::vector<Bytes> b;
        b.push_back(tools::BuildPcmWave(2, 22050, 16, tools::MakeTonePcm(22050, 2, 16, {{440, 2000}})));
        b.push_back(tools::BuildPcmWave(1, 11025, 8, tools::MakeTonePcm(11025, 1, 8, {{440, 999}})));
        b.push_back(tools::BuildMp3Wave(tools::EncodeMp3(ShortTone(22050, 1), 1, 22050, {}), 1, 22050, 128));
        b.push_back(tools::EncodeWaveWithSndfile(ShortTone(11025, 2), 2, 11025, tools::WaveCodec::MsAdpcm));
        b.push_back(tools::EncodeWaveWithSndfile(ShortTone(11025, 1), 1, 11025, tools::WaveCodec::ImaAdpcm));
        b.push_back(tools::EncodeWaveWithSndfile(ShortTone(8000, 1), 1, 8000, tools::WaveCodec::MuLaw));
        return b;
    }();
    return bases;
}

const std::vector<Bytes>& Mp3Bases()
{
    static const std::vector<Bytes> bases = [] {
        std::vector<Bytes> b;
        b.push_back(tools::EncodeMp3(ShortTone(44100, 2), 2, 44100, {}));
        tools::Mp3Options vbr;
        vbr.vbr = true;
        b.push_back(tools::EncodeMp3(ShortTone(44100, 2), 2, 44100, vbr));
        tools::Mp3Options tags;
        tags.id3v2 = tags.id3v1 = true;
        b.push_back(tools::EncodeMp3(ShortTone(32000, 1), 1, 32000, tags));
        return b;
    }();
    return bases;
}

const std::vector<Bytes>& OggBases()
{
    static const std::vector<Bytes> bases = [] {
        std::vector<Bytes> b;
        b.push_back(tools::EncodeOgg(ShortTone(22050, 2), 2, 22050));
        b.push_back(tools::EncodeOgg(ShortTone(11025, 1), 1, 11025));
        // With no samples this is a stream without audio, the shortest case for the reader.
        b.push_back(tools::EncodeOgg({}, 1, 8000));
        tools::OggOptions second;
        // Streams chained in one Ogg file need distinct serial numbers, so the second link gets
        // its own before being appended.
        second.serial = 2;
        Bytes chained = tools::EncodeOgg(ShortTone(11025, 1), 1, 11025);
        const Bytes link = tools::EncodeOgg(ShortTone(11025, 1), 1, 11025, second);
        chained.insert(chained.end(), link.begin(), link.end());
        b.push_back(std::move(chained));
        return b;
    }();
    return bases;
}

// An even first byte, or fewer than four bytes, passes the input through. Otherwise byte 1 picks
// the base, bytes 2 and 3 the length to keep, low byte first, and each following triple a position
// and its new value. So 01 01 10 00 12 00 FF cuts base 1 to 16 bytes and writes FF at 18 % 16 = 2.
Bytes MakeInput(const std::uint8_t* data, std::size_t size, const std::vector<Bytes>& bases)
{
    if (size < 4 || (data[0] & 1) == 0)
        return Bytes(data, data + size);
    Bytes file = bases[data[1] % bases.size()];
    const std::size_t keep = static_cast<std::size_t>(data[2] | (data[3] << 8));
    if (keep != 0xFFFF && keep < file.size())
        file.resize(keep);
    // The empty check guards the modulo against a base cut to length 0; an incomplete last triple
    // is ignored.
    for (std::size_t i = 4; i + 3 <= size && !file.empty(); i += 3)
        file[static_cast<std::size_t>(data[i] | (data[i + 1] << 8)) % file.size()] = data[i + 2];
    return file;
}

void WriteSeeds(const std::vector<Bytes>& bases)
{
    std::vector<Bytes> seeds = bases;
    // The pair 0xFF, 0xFF is the length that MakeInput treats as no cut.
    for (std::size_t i = 0; i < bases.size(); ++i)
        seeds.push_back(fuzzseeds::BaseChoice(static_cast<std::uint8_t>(i), {0xFF, 0xFF}));
    fuzzseeds::WriteSeeds(seeds);
}

} // namespace soundfuzz
