// WAVE formats that are neither PCM nor MP3 (ADPCM, µ-law, A-law), decoded
// whole through libsndfile from a WAVE file held in memory.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Appends the file's samples as 16-bit little-endian PCM to pcm; false when
// libsndfile cannot read the file.
bool DecodeWaveWithSndfile(const unsigned char* file, std::size_t size, std::vector<unsigned char>& pcm,
                           int* channels, int* rate);

} // namespace platform
