/*
 * Builds a time-stamped line for each report, appends it to the log file and passes it to the
 * title sink. ReportError joins its two texts and goes through Report, which gets the line from
 * FormatLine. Until Init supplies a path or a window, Report still returns 1 but sends the line
 * nowhere.
 */
#include "game/runtime/log/CErrorLog.h"

#include "platform/file/File.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::tm SystemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

} // namespace

CErrorLog::CErrorLog() : m_localTime(SystemLocalTime) {}

int CErrorLog::Init(int fileOnly, HWND hwnd, std::string path)
{
    m_bFileOnly = fileOnly;
    m_hWnd = hwnd;
    m_path = std::move(path);
    m_bInit = 1;
    return 1;
}

void CErrorLog::SetLocalTimeSource(LocalTimeSource source)
{
    // An empty source brings back the system clock, so m_localTime can be called without a test.
    m_localTime = source ? std::move(source) : LocalTimeSource(SystemLocalTime);
}

std::string CErrorLog::GetTimeStamp() const
{
    const std::tm tm = m_localTime();
    char stamp[64];
    const int n = std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d : ", tm.tm_year + 1900,
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    // snprintf returns the length it wanted, not the length it stored, so the count is held to 63;
    // a negative result gives an empty stamp.
    return std::string(stamp, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof stamp - 1) : 0);
}

int CErrorLog::GetTimeStamp(char* out, std::size_t size) const
{
    if (!out || size == 0)
        return 1;
    const std::string stamp = GetTimeStamp();
    // One byte is kept for the terminator: a size of 10 receives 9 characters and the NUL.
    const std::size_t n = std::min(stamp.size(), size - 1);
    std::memcpy(out, stamp.data(), n);
    out[n] = '\0';
    return 1;
}

// With a four-digit year the stamp takes 19 bytes, which leaves 240 of the 259 for the text.
std::string CErrorLog::FormatLine(std::string_view text) const
{
    std::string line = GetTimeStamp();
    line.append(text);
    // The stamp is ASCII, so the boundary scan from the start of the line
    // sees the text's characters as they are.
    line.resize(sjis::BoundaryAtOrBefore(line, kMaxLine));
    return line;
}

int CErrorLog::Report(std::string_view text)
{
    const std::string line = FormatLine(text);
    if (!m_path.empty()) {
        // One write, so the line and its end never come apart. A file that
        // cannot be written is passed over.
        const std::string record = line + "\r\n";
        platform::AppendToFile(m_path, record.data(), record.size());
    }
    if (m_hWnd && m_titleSink)
        m_titleSink(m_hWnd, line);
    return 1;
}

int CErrorLog::ReportError(std::string_view text, std::string_view detail)
{
    std::string full;
    full.reserve(text.size() + detail.size() + 3);
    full.append(text).append(" [").append(detail).append("]");
    return Report(full);
}
