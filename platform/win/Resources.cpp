/*
 * Holds strings by id in one mutex-guarded map; setting an id again replaces its text, and loading
 * copies it out.
 */
#include "platform/win/Resources.h"

#include "platform/text/ShiftJis.h"

#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {
std::mutex g_lock;
std::map<UINT, std::string>& Table()
{
    static std::map<UINT, std::string> table;
    return table;
}
} // namespace

void SetStringResource(UINT id, std::string text)
{
    std::lock_guard guard(g_lock);
    Table()[id] = std::move(text);
}

int LoadStringA(HINSTANCE /*instance*/, UINT id, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::lock_guard guard(g_lock);
    const auto it = Table().find(id);
    if (it == Table().end()) {
        buffer[0] = '\0';
        return 0;
    }
    // With size 4 and two two-byte characters, 3 bytes are free and the boundary falls at 2, so n
    // is 2 and buffer[2] gets the NUL.
    const std::size_t n = sjis::BoundaryAtOrBefore(it->second, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

} // namespace platform
