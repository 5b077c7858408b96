// WAVE files as bytes: plain PCM files, any RIFF layout chunk by chunk (for
// files that are malformed on purpose), and MP3 wrapped in RIFF (format
// tag 0x55).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<std::uint8_t>;

struct RiffChunk {
    std::string id;         // four characters
    Bytes body;
    std::int64_t size = -1; // the size written in the header; -1 = the body's
};

// A "RIFF" file of the given form type holding the chunks in order; odd
// bodies get their pad byte. riffSize overrides the RIFF size (-1 = true).
Bytes BuildRiff(const std::string& form, const std::vector<RiffChunk>& chunks, std::int64_t riffSize = -1);

// The body of a "fmt " chunk. extra empty and withExtraSize false gives
// the 16-byte record; otherwise cbSize = extra's size, then extra.
Bytes FormatChunkBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avgBytes,
                      std::uint16_t blockAlign, std::uint16_t bits, const Bytes& extra = {},
                      bool withExtraSize = false);

// A PCM WAVE file: 8-bit unsigned or 16-bit signed, any channels and rate.
Bytes BuildPcmWave(int channels, int rate, int bits, const Bytes& pcm);

// MP3 frames inside a WAVE file, as an MPEGLAYER3WAVEFORMAT record.
Bytes BuildMp3Wave(const Bytes& mp3, int channels, int rate, int kbps);

bool WriteFileBytes(const std::string& path, const Bytes& bytes);

void PutU16(Bytes& out, std::uint32_t v);
void PutU32(Bytes& out, std::uint32_t v);

} // namespace tools
