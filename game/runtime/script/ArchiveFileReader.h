// Reads whole files of one archive into byte strings, the form in which the
// script reader, the read-state table and the variable table take them.
#pragma once

#include <functional>
#include <string>

class CArchive;
class CFileAccess;

using FileBytesReader = std::function<int(const std::string& name, std::string& out)>;

// 1 with the file's bytes in out, 0 (out empty) when it is absent or cannot
// be read.
int ReadArchiveFile(CArchive& archive, const std::string& name, std::string& out);

// A reader bound to the archive, which must outlive it.
FileBytesReader ArchiveFileReader(CArchive& archive);

// A reader of archive n through the game's file access, which logs what it
// cannot read; the file access must outlive it.
FileBytesReader FileAccessReader(CFileAccess& files, int archive);
