// The game's one door to its files: the six archives, opened with their
// paths and keys, reads of named files into new buffers, and paths in the
// installation folder. The application object owns one and forwards its
// file operations to it.
#pragma once

#include "engine/archive/CArchive.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "platform/file/File.h"

#include "platform/display/PixelFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CAlphaPlane;
class CDIB;
class CDirectDrawSurface;

class CFileAccess {
public:
    static constexpr std::size_t kMaxPath = 259;

    // Where failures are reported: the game's error log, as
    // ReportError(text, detail) (file only; the line becomes the title).
    using ReportSink = std::function<void(std::string_view text, std::string_view detail)>;
    // Receives archive 1 once the archives are open: the archive from
    // which lost surfaces are reloaded.
    using ReloadArchiveSink = std::function<void(CArchive* archive)>;

    CFileAccess();
    ~CFileAccess();
    CFileAccess(const CFileAccess&) = delete;
    CFileAccess& operator=(const CFileAccess&) = delete;

    void CreateArchives();
    void DeleteArchives();

    void SetReportSink(ReportSink sink) { m_report = std::move(sink); }
    void SetReloadArchiveSink(ReloadArchiveSink sink) { m_reloadArchive = std::move(sink); }

    // The installation folder, ending in a separator; names are appended.
    void SetInstallPath(std::string_view path);
    const std::string& GetInstallPath() const { return m_installPath; }

    // Opens the six archives in order, archive 5 with the system key and
    // the others with the data key. Always 1: a missing archive has shown
    // its box and been logged, and the start goes on without it.
    int OpenArchives(const std::array<std::string, kArchiveCount>& paths);
    int OpenArchive(int index, std::string_view path, std::string_view key);

    // A new zero-filled buffer of exactly the file's size in holder (what
    // it held before is freed first) and 1, or 0 with a log line.
    int ReadFile(std::string_view name, int index, BufferHolder& holder, std::uint32_t& size);
    // The file's unpacked size, 0 when absent.
    std::uint32_t GetFileSize(std::string_view name, int index) const;

    // Pictures, from the given archive or, when it is null, the picture
    // archive (1). Each releases what its target held first and answers 1
    // in every case: a missing or damaged picture leaves the target empty,
    // and its own loader has said why.
    int LoadSurface(std::string_view name, CDirectDrawSurface* surface, CArchive* archive = nullptr);
    // The picture's first channel (blue) into the plane.
    int LoadAlphaPlane(std::string_view name, CAlphaPlane* plane, CArchive* archive = nullptr);
    int LoadDib(std::string_view name, CDIB* dib, CArchive* archive = nullptr);
    // The pixel format code new surfaces take: the display's, as the
    // DirectDraw manager publishes it (8888 until it does).
    void SetSurfaceFormat(int code) { m_surfaceFormat = code; }
    int GetSurfaceFormat() const { return m_surfaceFormat; }

    int IsArchiveMode() const { return 1; }
    CArchive* GetArchive(int index) const;

    // Installation path + name into out and 1. Names come from game data
    // (movie names from scripts), so one that could leave the folder, or a
    // path that does not fit, is refused with a log line and 0.
    int MakeInstallFilePath(std::string_view name, std::string& out) const;
    // Creates installation path + name ("save\", "sys\"); an existing
    // folder is no error.
    int CreateInstallFolder(std::string_view name) const;
    // 0 when "movie.ini" can be opened in the installation folder (then no
    // movie plays), 1 otherwise.
    int CheckMovieIni() const;
    // 1 with the archive's modification time as "%4d/%2d/%2d(%2s) %02d:%02d"
    // (local time, the weekday as one character); 0 with "ファイル実行"
    // when the archive was not opened.
    int GetArchiveDate(int index, std::string& out) const;

private:
    void Report(std::string_view text, std::string_view detail) const;

    std::array<std::unique_ptr<CArchive>, kArchiveCount> m_archives;
    std::array<std::string, kArchiveCount> m_paths;
    std::array<platform::FileStatus, kArchiveCount> m_status{};
    std::array<bool, kArchiveCount> m_hasStatus{};
    std::string m_installPath;
    ReportSink m_report;
    ReloadArchiveSink m_reloadArchive;
    int m_surfaceFormat = platform::kPixelFormat8888;
};
