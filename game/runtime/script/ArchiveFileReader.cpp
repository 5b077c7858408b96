#include "game/runtime/script/ArchiveFileReader.h"

#include "engine/archive/CArchive.h"

int ReadArchiveFile(CArchive& archive, const std::string& name, std::string& out)
{
    out.clear();
    std::uint32_t size = 0;
    if (!archive.GetFileSize(name, size))
        return 0;
    out.resize(size);
    if (!archive.Read(name, out.data(), out.size())) {
        out.clear();
        return 0;
    }
    return 1;
}

std::function<int(const std::string&, std::string&)> ArchiveFileReader(CArchive& archive)
{
    return [&archive](const std::string& name, std::string& out) { return ReadArchiveFile(archive, name, out); };
}
