/*
 * Sends each box down the first route that works: an installed callback, then an SDL box, then
 * standard error. The three-argument MessageBox tries the answerer before the sink and has a
 * terminal prompt as its last resort; the two-argument form knows only the sink and returns
 * nothing. Callbacks get the CP932 text, while the conversion to UTF-8 happens only once a real
 * box or the terminal is due.
 */
#include "platform/msgbox/MessageBox.h"

#include "platform/text/ShiftJis.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// Guards both callbacks below; it is held only to swap or copy them, not while one runs.
std::mutex g_sinkMutex;
MessageBoxSink g_sink;
MessageBoxAnswerer g_answerer;

// SDL would try to open a window of its own; without a display that fails
// (or, under the dummy driver, shows nothing), so go straight to stderr.
bool HasDisplay()
{
    // Checked before the display variables, so a dummy driver wins even when DISPLAY is set.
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

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    MessageBoxAnswerer old = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return old;
}

int MessageBox(std::string_view title, std::string_view text, unsigned type)
{
    const std::string caption(title.empty() ? std::string_view(kDefaultMessageBoxTitle) : title);
    const bool question = (type & 0x0F) == MB_OKCANCEL;
    MessageBoxAnswerer answerer;
    MessageBoxSink sink;
    {
        // Copies are taken so the callbacks run unlocked: one that installs another sink or
        // answerer would otherwise deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        answerer = g_answerer;
        sink = g_sink;
    }
    if (answerer)
        return answerer(caption, std::string(text), type);
    if (sink) {
        sink(caption, std::string(text));
        return IDOK;
    }

    const std::string utf8Title = sjis::ToUtf8Lossy(caption);
    const std::string utf8Text = sjis::ToUtf8Lossy(text);
    if (HasDisplay()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
        };
        SDL_MessageBoxData box{};
        // Buttons sit in the low four bits, the icon in the next four: 0x41 is an OK/Cancel
        // question with the information icon. Any other icon value shows as an error.
        box.flags = (type & 0xF0) == MB_ICONINFORMATION ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR;
        box.title = utf8Title.c_str();
        box.message = utf8Text.c_str();
        // A count of 1 shows just the first entry, so OK has to stay first in the array.
        box.numbuttons = question ? 2 : 1;
        box.buttons = buttons;
        int answer = 0;
        // Closing the box without a button leaves an answer that is not IDOK, which counts as
        // Cancel for a question and as OK for a plain notice.
        if (SDL_ShowMessageBox(&box, &answer) == 0)
            return answer == IDOK ? IDOK : (question ? IDCANCEL : IDOK);
    }
    std::fprintf(stderr, "[%s] %s\n", utf8Title.c_str(), utf8Text.c_str());
    if (!question)
        return IDOK;
    if (!::isatty(STDIN_FILENO))
        return IDCANCEL;
    std::fprintf(stderr, "OK / Cancel? [o/c] ");
    char line[16] = {};
    // End of input counts as Cancel; otherwise the first character alone decides, so an empty line
    // is Cancel too.
    if (!std::fgets(line, sizeof line, stdin))
        return IDCANCEL;
    return line[0] == 'o' || line[0] == 'O' ? IDOK : IDCANCEL;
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
