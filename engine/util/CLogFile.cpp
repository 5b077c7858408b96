/*
 * Turns messages into dated lines and remembers the last one, adding it to a file only in mode 1.
 * PrintInt goes through Printf and VPrintf, and all of them end in Write, which holds the one
 * mutex that GetLast also takes. EngineLog hands out the installed log, or a fallback made at the
 * first call that finds none installed.
 */
#include "engine/util/CLogFile.h"

#include "platform/text/ShiftJis.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

CLogFile::CLogFile(std::string fileName) : m_fileName(std::move(fileName)) {}

std::string CLogFile::FormatLine(const char* text)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[32];
    char clock[32];
    // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 124 prints as 24.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line;
    line.reserve(32 + (text ? std::char_traits<char>::length(text) : 0));
    line.append(date).append(" ").append(clock).append(" : ").append(text ? text : "").append("\n");
    return line;
}

void CLogFile::Write(const char* text)
{
    // Held until the line is written, so lines from two threads do not mix. The mutex is not
    // recursive: calling GetLast or Write from inside would deadlock.
    std::lock_guard<std::mutex> hold(m_lock);
    m_last = text ? text : "";
    const std::string line = FormatLine(m_last.c_str());
    if (std::getenv("MORIHA2_DEBUG"))
        std::fputs(sjis::ToUtf8Lossy(line).c_str(), stderr);
    if (m_mode != 1)
        return;
    // Opened and closed for each line, so nothing waits in a buffer between calls. If the open
    // fails the line is dropped, but m_last still has it.
    if (std::FILE* f = std::fopen(m_fileName.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

void CLogFile::VPrintf(const char* format, va_list args)
{
    // Format the whole text first: only then is it known whether the byte at
    // the limit is the lead byte of a pair that has to go whole.
    va_list copy;
    // Measuring uses up the argument list, so it works on a copy and leaves args for the real
    // pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        Write("");
        return;
    }
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    text.resize(sjis::BoundaryAtOrBefore(text, kMaxMessage));
    Write(text.c_str());
}

void CLogFile::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void CLogFile::PrintInt(int number) { Printf("%d", number); }

void CLogFile::SetMode(int mode) { m_mode = mode; }

std::string CLogFile::GetLast() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_last;
}

namespace {
std::atomic<CLogFile*> g_installedLog{nullptr};
}

CLogFile& EngineLog()
{
    if (CLogFile* installed = g_installedLog.load())
        return *installed;
    static CLogFile log("errorlog.txt");
    return log;
}

CLogFile* SetEngineLog(CLogFile* log) { return g_installedLog.exchange(log); }
