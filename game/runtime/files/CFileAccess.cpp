/*
 * Serves reads of named files and pictures from a fixed set of archive objects, which exist from
 * construction on and are opened later by OpenArchives. Every archive access goes through
 * GetArchive, whose null answer stands for a bad index or a deleted archive. Failures go to an
 * optional callback, and the picture archive is handed to a second one at the end of OpenArchives,
 * so both have to be set before that call to take part in it. The installation path only serves
 * files outside the archives.
 */
#include "game/runtime/files/CFileAccess.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include "game/runtime/log/CErrorLog.h"
#include "platform/file/FilePath.h"

#include <cstdio>
#include <ctime>

CFileAccess::CFileAccess() { CreateArchives(); }

CFileAccess::~CFileAccess() { DeleteArchives(); }

// Assigning a new object destroys the one in the slot, so a second call invalidates every pointer
// GetArchive has given out.
void CFileAccess::CreateArchives()
{
    for (auto& archive : m_archives)
        archive = std::make_unique<CArchive>();
}

// Afterwards GetArchive answers null for valid indices too, until CreateArchives runs again.
void CFileAccess::DeleteArchives()
{
    for (auto& archive : m_archives)
        archive.reset();
}

void CFileAccess::SetInstallPath(std::string_view path)
{
    // Kept whole: a cut folder could be another one that exists.
    // MakeInstallFilePath refuses what does not fit.
    m_installPath.assign(path);
}

void CFileAccess::Report(std::string_view text, std::string_view detail) const
{
    // Calling an empty std::function throws, so without a sink the report is dropped.
    if (m_report)
        m_report(text, detail);
}

CArchive* CFileAccess::GetArchive(int index) const
{
    // Tested while still signed: -1 cast to size_t would become a huge index.
    if (index < 0 || index >= kArchiveCount)
        return nullptr;
    return m_archives[static_cast<std::size_t>(index)].get();
}

int CFileAccess::OpenArchives(const std::array<std::string, kArchiveCount>& paths)
{
    m_paths = paths;
    // Cleared first, so that an archive which fails to open this time does not keep the date of an
    // earlier opening.
    m_status = {};
    m_hasStatus = {};
    for (int i = 0; i < kArchiveCount; ++i)
        OpenArchive(i, m_paths[static_cast<std::size_t>(i)], kArchives[i].key);
    // The pointer is passed on even when archive 1 did not open. Reopening reuses the same object,
    // so the pointer stays good until the archives are created anew or deleted.
    if (m_reloadArchive)
        m_reloadArchive(GetArchive(kArchivePicture));
    return 1;
}

int CFileAccess::OpenArchive(int index, std::string_view path, std::string_view key)
{
    CArchive* archive = GetArchive(index);
    if (!archive)
        return 1;
    // Every read unpacks anew; the game keeps no decompressed copies.
    archive->GetCache().SetLimit(0);
    archive->SetKey(key);
    const auto i = static_cast<std::size_t>(index);
    if (archive->Open(path)) {
        // A file status that cannot be read leaves the archive open but without a date, and
        // GetArchiveDate then answers as if it had not been opened.
        m_hasStatus[i] = platform::GetFileStatus(path, m_status[i]);
        return 1;
    }
    Report(CErrorLog::kNoArchiveData, path);
    return 1;
}

std::uint32_t CFileAccess::GetFileSize(std::string_view name, int index) const
{
    std::uint32_t size = 0;
    if (const CArchive* archive = GetArchive(index))
        archive->GetFileSize(name, size);
    return size;
}

// The old buffer goes first, even if the read then fails. size is written on success only, and
// holder may still own a buffer after a failed read, so callers must go by the return value.
int CFileAccess::ReadFile(std::string_view name, int index, BufferHolder& holder, std::uint32_t& size)
{
    FreeBuffer(holder);
    const std::uint32_t fileSize = GetFileSize(name, index);
    // Size 0 covers a missing file, an empty one and a bad index alike. Past this test
    // GetArchive(index) cannot be null, which the read below relies on.
    if (fileSize == 0) {
        Report(CErrorLog::kNoFileSize, name);
        return 0;
    }
    AllocBuffer(holder, fileSize);
    if (!GetArchive(index)->Read(name, holder.get(), fileSize)) {
        Report(CErrorLog::kNotInArchive, name);
        return 0;
    }
    size = fileSize;
    return 1;
}

int CFileAccess::MakeInstallFilePath(std::string_view name, std::string& out) const
{
    if (!platform::IsPlainDataName(name)) {
        Report("[×]ファイル名が正しくありません", name);
        return 0;
    }
    // A cut path could name another file that exists; refuse instead.
    if (m_installPath.size() + name.size() > kMaxPath) {
        Report("[×]パスが長すぎます", name);
        return 0;
    }
    // out is touched only after both checks. With a 250-character folder a 9-character name just
    // fits at 259, while one of 10 is refused and leaves out as it was.
    out = m_installPath;
    out += name;
    return 1;
}

int CFileAccess::CreateInstallFolder(std::string_view name) const
{
    std::string path;
    if (!MakeInstallFilePath(name, path))
        return 0;
    return platform::CreateFolder(path) ? 1 : 0;
}

int CFileAccess::CheckMovieIni() const
{
    return platform::CanOpenForRead(m_installPath + "movie.ini") ? 0 : 1;
}

int CFileAccess::GetArchiveDate(int index, std::string& out) const
{
    if (index < 0 || index >= kArchiveCount || !m_hasStatus[static_cast<std::size_t>(index)]) {
        out = "ファイル実行";
        return 0;
    }
    // Indexed by tm_wday, which counts from 0 for Sunday.
    static const char* const kWeekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};
    const std::time_t mtime = m_status[static_cast<std::size_t>(index)].modifyTime;
    std::tm t{};
    localtime_r(&mtime, &t);
    char buf[96];
    // tm_year counts from 1900 and tm_mon from 0: year 105, month 2, day 7 at 9:05 gives "2005/ 3/
    // 7(月) 09:05", the date padded with spaces and the time with zeros.
    std::snprintf(buf, sizeof buf, "%4d/%2d/%2d(%2s) %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  kWeekdays[t.tm_wday % 7], t.tm_hour, t.tm_min);
    out = buf;
    return 1;
}

namespace {

// The archive a picture comes from and its name as the C-string loaders
// take it; null when nothing can be read: a name with a NUL in it names
// no file, and pictures come from archives only, never from disk.
CArchive* PictureSource(std::string_view name, CArchive* given, CArchive* pictures, std::string& out)
{
    // The loaders take a C string and would stop at the NUL, so "a.bmp", NUL, "x" would load a.bmp
    // instead.
    if (name.find('\0') != std::string_view::npos)
        return nullptr;
    out.assign(name);
    return given ? given : pictures;
}

}  // namespace

int CFileAccess::LoadSurface(std::string_view name, CDirectDrawSurface* surface, CArchive* archive)
{
    if (surface == nullptr)
        return 1;
    // Released before the name is examined, so a refused name leaves an empty surface and not the
    // previous picture. The two loaders below keep the same order.
    surface->Release();
    std::string picture;
    if (CArchive* from = PictureSource(name, archive, GetArchive(kArchivePicture), picture))
        surface->Load(picture.c_str(), from, m_surfaceFormat);
    return 1;
}

int CFileAccess::LoadAlphaPlane(std::string_view name, CAlphaPlane* plane, CArchive* archive)
{
    if (plane == nullptr)
        return 1;
    plane->Free();
    std::string picture;
    if (CArchive* from = PictureSource(name, archive, GetArchive(kArchivePicture), picture))
        plane->Load(picture.c_str(), from);
    return 1;
}

int CFileAccess::LoadDib(std::string_view name, CDIB* dib, CArchive* archive)
{
    if (dib == nullptr)
        return 1;
    dib->ReleaseDib();
    std::string picture;
    if (CArchive* from = PictureSource(name, archive, GetArchive(kArchivePicture), picture))
        dib->Read(picture.c_str(), from);
    return 1;
}
