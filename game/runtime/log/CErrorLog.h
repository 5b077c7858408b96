// The game's error log: time-stamped lines appended to GameErrorLog.txt in
// the installation folder, each also shown as the main window's title so
// the last failure is visible at a glance.
//
// A line is "YYYY/MM/DD hh:mm : " (local time) and the text written byte for
// byte, at most 259 bytes in all, cut at a character boundary, ended by
// CR LF. A log file that cannot be opened is passed over silently.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

class CErrorLog {
public:
    static constexpr std::size_t kMaxLine = 259;

    // The reports of the game; where a detail follows, ReportError adds it.
    static constexpr const char* kNoArchiveData = "[×]アーカイブデータがありませんでした";
    static constexpr const char* kNoFileSize = "[×]ファイルのサイズが取得できませんでした";
    static constexpr const char* kNotInArchive = "[×]ファイルがアーカイブファイル内に見つかりませんでした";
    static constexpr const char* kReadStateMismatch = "既読情報が一致しませんので、既読情報を初期化します";

    // Sets a window's title; the application installs the window layer's
    // own, so the log needs no window to be tested.
    using TitleSink = std::function<void(HWND hwnd, const std::string& title)>;
    // The current local time.
    using LocalTimeSource = std::function<std::tm()>;

    CErrorLog();
    virtual ~CErrorLog() = default;

    // Clears the object and sets it up; path is the log file as the game
    // names files (CP932, '\' or '/' between folders, any case), found on
    // disk through the file layer.
    int Init(int fileOnly, HWND hwnd, std::string path);
    // Appends one line and shows it as the window title.
    int Report(std::string_view text);
    // Report of text + " [" + detail + "]".
    int ReportError(std::string_view text, std::string_view detail);
    // The stamp for the current local time, cut to fit size bytes with its
    // terminator.
    int GetTimeStamp(char* out, std::size_t size) const;
    std::string GetTimeStamp() const;

    void SetTitleSink(TitleSink sink) { m_titleSink = std::move(sink); }
    void SetLocalTimeSource(LocalTimeSource source);

    int IsInitialized() const { return m_bInit; }
    int IsFileOnly() const { return m_bFileOnly; }
    HWND GetWindow() const { return m_hWnd; }
    const std::string& GetPath() const { return m_path; }

    // The line Report writes for text at the current time, without CR LF.
    std::string FormatLine(std::string_view text) const;

private:
    int m_bInit = 0;
    int m_bFileOnly = 0;
    HWND m_hWnd = nullptr;
    std::string m_path;
    TitleSink m_titleSink;
    LocalTimeSource m_localTime;
};
