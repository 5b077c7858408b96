// The engine log: "%s %s : %s\n" lines (date, time, text).
//
// In mode 0 (the mode the game keeps it in) nothing is written to a file;
// the log only keeps the last message. With MORIHA2_DEBUG set in the
// environment every line also goes to standard error.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>

class CLogFile {
public:
    static constexpr std::size_t kMaxMessage = 511;

    explicit CLogFile(std::string fileName = "errorlog.txt");
    virtual ~CLogFile() = default;

    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void PrintInt(int number);
    virtual void Write(const char* text);
    virtual void SetMode(int mode);
    virtual std::string GetLast() const;

    void VPrintf(const char* format, va_list args);
    int GetMode() const { return m_mode; }
    const std::string& GetFileName() const { return m_fileName; }

    // The line Write would produce for text at the current local time.
    static std::string FormatLine(const char* text);

private:
    int m_mode = 0;
    // The sound refill runs on the timer thread and logs too.
    mutable std::mutex m_lock;
    std::string m_last;
    std::string m_fileName;
};

// The engine's one log object: the engine globals' log while they exist
// (they install it), else a log of the same kind kept here.
CLogFile& EngineLog();
// Installs the log EngineLog answers (null: the one kept here); answers
// the one installed before.
CLogFile* SetEngineLog(CLogFile* log);
