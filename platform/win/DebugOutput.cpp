/*
 * Stores the latest message under a lock and prints it, converted from Shift-JIS to UTF-8, when
 * the environment variable is set.
 */
#include "platform/win/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/text/ShiftJis.h"

namespace platform {

namespace {

std::mutex& LastLock()
{
    static std::mutex m;
    return m;
}

std::string& Last()
{
    static std::string last;
    return last;
}

} // namespace

void DebugOutput(const char* text)
{
    const std::string s = text ? text : "";
    {
        std::lock_guard<std::mutex> lock(LastLock());
        Last() = s;
    }
    if (std::getenv("MORIHA2_DEBUG"))
        std::fputs(sjis::ToUtf8Lossy(s).c_str(), stderr);
}

std::string LastDebugOutput()
{
    std::lock_guard<std::mutex> lock(LastLock());
    // The copy is made before the lock is released.
    return Last();
}

} // namespace platform
