#include "platform/sound/AlsaMessages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include <dlfcn.h>

#include "platform/win/DebugOutput.h"

namespace platform {

namespace {

// The library's handler type and its setter, looked up at run time: SDL
// loads the library itself, and a game that never uses ALSA never loads it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ToDebugOutput(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    std::string message = "ALSA ";
    message.append(file ? file : "?").append(":").append(std::to_string(line));
    message.append(" (").append(function ? function : "?").append(") ").append(text).append("\n");
    DebugOutput(message.c_str());
}

} // namespace

void RouteAlsaMessagesToDebugOutput()
{
    // Only a library already loaded: SDL chose its ALSA driver.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa)
        return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ToDebugOutput);
    // SDL holds the library as long as its driver runs; the handler lives
    // in this program.
    dlclose(alsa);
}

} // namespace platform
