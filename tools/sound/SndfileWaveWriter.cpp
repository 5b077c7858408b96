/*
 * Encodes 16-bit samples as a compressed WAVE file held in memory. libsndfile does its file
 * operations through the five callbacks, which share one MemoryFile, its bytes and its position,
 * by way of the user pointer. The encoder opens that file for writing, hands over the frames in
 * one call and closes it before taking the bytes.
 */
#include "tools/sound/SndfileWaveWriter.h"

#include <cstring>

#include <sndfile.h>

namespace tools {

namespace {

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t Length(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t pos = offset;
    if (whence == SEEK_CUR)
        pos += f->pos;
    else if (whence == SEEK_END)
        pos += static_cast<sf_count_t>(f->bytes.size());
    if (pos < 0)
        return -1;
    f->pos = pos;
    return pos;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes.size());
    // Seek accepts a position past the end, so this test also keeps the subtraction below from
    // going negative.
    if (count <= 0 || f->pos >= size)
        return 0;
    const sf_count_t n = count < size - f->pos ? count : size - f->pos;
    std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t Write(const void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const auto end = static_cast<std::size_t>(f->pos + count);
    // Grows only for what passes the end, so a seek back to rewrite a header leaves the audio
    // after it intact: with 100 bytes and pos 96, writing 8 gives 104.
    if (f->bytes.size() < end)
        f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, ptr, static_cast<std::size_t>(count));
    f->pos += count;
    return count;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryFile*>(user)->pos;
}

int Subtype(WaveCodec codec)
{
    switch (codec) {
    case WaveCodec::MsAdpcm:
        return SF_FORMAT_MS_ADPCM;
    case WaveCodec::ImaAdpcm:
        return SF_FORMAT_IMA_ADPCM;
    case WaveCodec::MuLaw:
        return SF_FORMAT_ULAW;
    case WaveCodec::ALaw:
        return SF_FORMAT_ALAW;
    }
    return SF_FORMAT_ULAW;
}

} // namespace

std::vector<std::uint8_t> EncodeWaveWithSndfile(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                                WaveCodec codec)
{
    MemoryFile mem;
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | Subtype(codec);
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (sf == nullptr)
        return {};
    // Integer division drops an incomplete last frame: 7 samples in 2 channels give 3 frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const bool ok = sf_writef_short(sf, interleaved.data(), frames) == frames;
    // Closing flushes the last block and completes the header through Write, so mem.bytes is
    // finished only after this.
    sf_close(sf);
    if (!ok)
        return {};
    return mem.bytes;
}

} // namespace tools
