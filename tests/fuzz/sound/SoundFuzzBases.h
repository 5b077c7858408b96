// Well-formed sound files made by our own writers, for the fuzz targets to
// damage: a run of random bytes rarely forms a RIFF tree or an MP3 frame,
// while edits of a real file reach deep into the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundfuzz {

using Bytes = std::vector<std::uint8_t>;

const std::vector<Bytes>& WaveBases(); // PCM, MP3 in RIFF, ADPCM, µ-law
const std::vector<Bytes>& Mp3Bases();  // CBR, VBR, tagged, mono
const std::vector<Bytes>& OggBases();  // stereo, mono, headers only, chained

// The input's first byte picks a mode: even = the input itself is the
// file; odd = a base picked by the second byte, cut to a length from the
// next two and overwritten by (offset, byte) triples from the rest.
Bytes MakeInput(const std::uint8_t* data, std::size_t size, const std::vector<Bytes>& bases);

// Seeds for a run (see tests/fuzz/FuzzSeeds.h): every base whole, as the
// input itself and as the choice of that base.
void WriteSeeds(const std::vector<Bytes>& bases);

} // namespace soundfuzz
