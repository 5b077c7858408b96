/*
 * Gathers the built effect tables into one block of bytes and puts it on disk through a temporary
 * file. All bytes are ready before any file is opened, so missing tables leave the disk untouched.
 */
#include "tools/fx/CrDatWriter.h"

#include "engine/fx/CFxTables.h"
#include "engine/util/CLogFile.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tools {

namespace {

void PutBytes(std::vector<std::uint8_t>& out, const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }

// Splits each word by shifts, so the file is little-endian on any host: -2 becomes FE FF.
void PutWords(std::vector<std::uint8_t>& out, const std::int16_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto w = static_cast<std::uint16_t>(p[i]);
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
}

} // namespace

bool WriteCrDat(const CFxTables& t, const std::string& path)
{
    // The angle table stands for the whole set: without it the tables count as not built.
    if (!t.GetAngleTable()) {
        EngineLog().Printf("WriteCrDat テーブルがありません");
        return false;
    }
    const std::size_t pixels = std::size_t(t.GetWidth()) * std::size_t(t.GetHeight());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(CFxTables::CrDatSize(t.GetWidth(), t.GetHeight()));
    // Nothing in the bytes marks where a table begins, so the order and sizes of these calls are
    // the format itself.
    PutBytes(bytes, t.GetDitherTile(), pixels);
    PutBytes(bytes, t.GetRampTable(), std::size_t(CFxTables::kRampRows) * CFxTables::kRampRowSize);
    PutWords(bytes, t.GetAngleTable(), pixels);
    PutWords(bytes, t.GetTopAngleTable(), pixels);
    PutWords(bytes, t.GetIrisTable(), pixels);
    PutWords(bytes, t.GetCentreDistance(), pixels);
    PutWords(bytes, t.GetTopDistance(), pixels);
    PutWords(bytes, t.GetIrisDistance(), pixels);
    PutWords(bytes, t.GetSinQ10(), CFxTables::kQ10Size);
    PutWords(bytes, t.GetCosQ10(), CFxTables::kQ10Size);

    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        EngineLog().Printf("WriteCrDat %s を作れません", temp.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    // Closed even after a failed write; closing can also be the step that reports the failure, so
    // it counts before the rename.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        EngineLog().Printf("WriteCrDat %s に書けません", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace tools
