/*
 * Offers two sources, an archive object and the game's file access, behind one reader signature,
 * so script code need not know which it reads from. Both clear the output first and leave it empty
 * on failure.
 */
#include "game/runtime/script/ArchiveFileReader.h"

#include "engine/archive/CArchive.h"
#include "game/runtime/files/CFileAccess.h"

int ReadArchiveFile(CArchive& archive, const std::string& name, std::string& out)
{
    out.clear();
    std::uint32_t size = 0;
    if (!archive.GetFileSize(name, size))
        return 0;
    // The string is sized first because Read fills its buffer in place; a failed read clears it
    // again so that no partial bytes remain.
    out.resize(size);
    if (!archive.Read(name, out.data(), out.size())) {
        out.clear();
        return 0;
    }
    return 1;
}

FileBytesReader ArchiveFileReader(CArchive& archive)
{
    return [&archive](const std::string& name, std::string& out) { return ReadArchiveFile(archive, name, out); };
}

FileBytesReader FileAccessReader(CFileAccess& files, int archive)
{
    return [&files, archive](const std::string& name, std::string& out) {
        out.clear();
        BufferHolder holder;
        std::uint32_t size = 0;
        if (!files.ReadFile(name, archive, holder, size))
            return 0;
        out.assign(reinterpret_cast<const char*>(holder.get()), size);
        return 1;
    };
}
