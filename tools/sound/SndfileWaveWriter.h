// WAVE files in the compressed formats a game's WAVE files may use
// (Microsoft and IMA ADPCM, µ-law, A-law), written through libsndfile.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

enum class WaveCodec { MsAdpcm, ImaAdpcm, MuLaw, ALaw };

// The WAVE file's bytes, or empty when libsndfile refuses.
std::vector<std::uint8_t> EncodeWaveWithSndfile(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                                WaveCodec codec);

} // namespace tools
