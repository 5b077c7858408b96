#include "platform/msgbox/MessageBox.h"

#include "platform/text/ShiftJis.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex g_sinkMutex;
MessageBoxSink g_sink;

// SDL would try to open a window of its own; without a display that fails
// (or, under the dummy driver, shows nothing), so go straight to stderr.
bool HasDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    MessageBoxSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void MessageBox(std::string_view title, std::string_view text)
{
    const std::string caption(title.empty() ? std::string_view(kDefaultMessageBoxTitle) : title);
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(caption, std::string(text));
        return;
    }

    const std::string utf8Title = sjis::ToUtf8Lossy(caption);
    const std::string utf8Text = sjis::ToUtf8Lossy(text);
    if (HasDisplay() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Title.c_str(), utf8Text.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "[%s] %s\n", utf8Title.c_str(), utf8Text.c_str());
}

} // namespace platform
