// Bytes in memory opened straight through vorbisfile, for decoding a file
// the plain library way and comparing what our reader makes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace tools {

class OggMemoryFile {
public:
    explicit OggMemoryFile(const std::vector<std::uint8_t>& bytes) : m_bytes(&bytes) {}

    // ov_open_callbacks on these bytes; false when vorbisfile refuses them.
    bool Open(OggVorbis_File* vf);

private:
    static std::size_t Read(void* target, std::size_t size, std::size_t count, void* self);
    static int Seek(void* self, ogg_int64_t offset, int whence);
    static long Tell(void* self);

    const std::vector<std::uint8_t>* m_bytes;
    std::size_t m_pos = 0;
};

} // namespace tools
