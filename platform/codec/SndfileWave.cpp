/*
 * Lets libsndfile read a WAVE image held in memory through callbacks over a MemoryFile cursor,
 * then decodes it in blocks of up to 4096 frames. The cursor lives on the stack of
 * DecodeWaveWithSndfile, so the handle must be closed before that function returns. Samples are
 * appended to pcm, while channels and rate are written only on success.
 */
#include "platform/codec/SndfileWave.h"

#include <cstring>

#include <sndfile.h>

namespace platform {

namespace {

// Borrows the bytes. A seek may leave pos beyond size, in which case Read returns 0.
struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t GetLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t pos = offset;
    if (whence == SEEK_CUR)
        pos = f->pos + offset;
    else if (whence == SEEK_END)
        pos = f->size + offset;
    if (pos < 0)
        return -1;
    f->pos = pos;
    return pos;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (count <= 0 || f->pos >= f->size)
        return 0;
    const sf_count_t n = count < f->size - f->pos ? count : f->size - f->pos;
    std::memcpy(ptr, f->data + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryFile*>(user)->pos;
}

} // namespace

bool DecodeWaveWithSndfile(const unsigned char* file, std::size_t size, std::vector<unsigned char>& pcm,
                           int* channels, int* rate)
{
    MemoryFile mem{file, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{&GetLength, &Seek, &Read, &Write, &Tell};
    SF_INFO info;
    // libsndfile requires the format field to be zero when a file is opened for reading.
    std::memset(&info, 0, sizeof info);
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (sf == nullptr)
        return false;
    if (info.channels < 1 || info.samplerate <= 0) {
        sf_close(sf);
        return false;
    }
    constexpr sf_count_t kFrames = 4096;
    // sf_readf_short counts frames, not samples, so stereo needs room for 8192 shorts.
    std::vector<short> work(static_cast<std::size_t>(kFrames * info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_short(sf, work.data(), kFrames);
        if (got <= 0)
            break;
        const std::size_t samples = static_cast<std::size_t>(got * info.channels);
        const std::size_t at = pcm.size();
        pcm.resize(at + samples * 2);
        for (std::size_t i = 0; i < samples; ++i) {
            // Splitting the unsigned value keeps the byte order independent of the host: -2 is
            // 0xFFFE and is stored as FE FF.
            const auto v = static_cast<unsigned short>(work[i]);
            pcm[at + 2 * i] = static_cast<unsigned char>(v & 0xFF);
            pcm[at + 2 * i + 1] = static_cast<unsigned char>(v >> 8);
        }
    }
    sf_close(sf);
    *channels = info.channels;
    *rate = info.samplerate;
    return true;
}

} // namespace platform
