// Reads whole files of one archive into byte strings, the form in which the
// script reader and the read-state table take their scripts.
#pragma once

#include <functional>
#include <string>

class CArchive;

// 1 with the file's bytes in out, 0 (out empty) when it is absent or cannot
// be read.
int ReadArchiveFile(CArchive& archive, const std::string& name, std::string& out);

// A reader bound to the archive, which must outlive it.
std::function<int(const std::string&, std::string&)> ArchiveFileReader(CArchive& archive);
