// Writes cr.dat, the optional file of precomputed effect tables that the
// engine reads at start-up instead of computing them.
//
// Layout, each table whole and little-endian: dither tile (W × H bytes),
// ramp (1024 × 1024 bytes), then the int16 tables angle, top angle, iris,
// centre distance, top distance, iris distance (W × H each), sine Q10 and
// cosine Q10 (1024 each). The float sine table is not stored.
#pragma once

#include <string>

class CFxTables;

namespace tools {

// Writes the built tables to path (through a temporary file in the same
// folder). Answers false, logging why, when the tables are not built or the
// file cannot be written; an old file is then left as it was.
bool WriteCrDat(const CFxTables& tables, const std::string& path);

} // namespace tools
