/*
 * Builds RIFF files in a byte buffer, writing numbers low byte first whatever the host's own
 * order. BuildRiff frames chunks of any kind, FormatChunkBody makes the format record, and the PCM
 * and MP3 builders join the two. The audio bytes are copied as given, so they must already match
 * the format passed with them.
 */
#include "tools/sound/WaveWriter.h"

#include <cstdio>

namespace tools {

void PutU16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(Bytes& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

namespace {

void PutId(Bytes& out, const std::string& id)
{
    // Short ids are filled with spaces and long ones cut, so that the id takes exactly four bytes
    // and the size after it stays in place.
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < id.size() ? static_cast<std::uint8_t>(id[i]) : ' ');
}

} // namespace

Bytes BuildRiff(const std::string& form, const std::vector<RiffChunk>& chunks, std::int64_t riffSize)
{
    Bytes body;
    PutId(body, form);
    for (const RiffChunk& c : chunks) {
        PutId(body, c.id);
        PutU32(body, static_cast<std::uint32_t>(c.size >= 0 ? c.size : static_cast<std::int64_t>(c.body.size())));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // The pad follows the real body length, not the size written, and is not counted in that
        // size: a 3-byte body is recorded as 3 and takes 4 bytes.
        if (c.body.size() & 1)
            body.push_back(0);
    }
    Bytes out;
    PutId(out, "RIFF");
    // body begins with the form type, so the size counts those four bytes but not the "RIFF" id or
    // the size field itself. A PCM file with 4 bytes of audio has 4 + 24 + 12 = 40 here and is 48
    // bytes long.
    PutU32(out, static_cast<std::uint32_t>(riffSize >= 0 ? riffSize : static_cast<std::int64_t>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes FormatChunkBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avgBytes,
                      std::uint16_t blockAlign, std::uint16_t bits, const Bytes& extra, bool withExtraSize)
{
    Bytes out;
    PutU16(out, tag);
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, avgBytes);
    PutU16(out, blockAlign);
    PutU16(out, bits);
    if (withExtraSize || !extra.empty()) {
        PutU16(out, static_cast<std::uint32_t>(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

Bytes BuildPcmWave(int channels, int rate, int bits, const Bytes& pcm)
{
    // Bytes in one frame: 2 channels of 16 bits give 4, and so 176400 bytes per second at 44100
    // Hz.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return BuildRiff("WAVE", {{"fmt ", FormatChunkBody(1, static_cast<std::uint16_t>(channels),
                                                       static_cast<std::uint32_t>(rate),
                                                       static_cast<std::uint32_t>(align * rate), align,
                                                       static_cast<std::uint16_t>(bits))},
                              {"data", pcm}});
}

Bytes BuildMp3Wave(const Bytes& mp3, int channels, int rate, int kbps)
{
    // MPEGLAYER3WAVEFORMAT's twelve extra bytes: id, flags, block size,
    // frames per block, codec delay.
    Bytes extra;
    PutU16(extra, 1);
    PutU32(extra, 2);
    // Whole bytes in one MP3 frame, rounded down: 128 kbps at 44100 Hz gives 417. The rate must
    // not be 0.
    PutU16(extra, static_cast<std::uint32_t>(144000 * kbps / rate));
    PutU16(extra, 1);
    PutU16(extra, 1393);
    const Bytes fmt = FormatChunkBody(0x55, static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate),
                                      static_cast<std::uint32_t>(kbps * 1000 / 8), 1, 0, extra, true);
    Bytes fact;
    PutU32(fact, 0);
    return BuildRiff("WAVE", {{"fmt ", fmt}, {"fact", fact}, {"data", mp3}});
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its own result
    // counts too, since buffered bytes may fail to reach the disk only at this point.
    return std::fclose(f) == 0 && ok;
}

} // namespace tools
