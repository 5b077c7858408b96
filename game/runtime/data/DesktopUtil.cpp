/*
 * Fits the clipboard, the open-file dialog and the grey filter to the game's int results. The
 * functions share no state; text and paths are CP932, so cutting and searching go through sjis,
 * which respects two-byte characters.
 */
#include "game/runtime/data/DesktopUtil.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/dialog/OpenFileDialog.h"
#include "platform/text/ShiftJis.h"

#include <unistd.h>

#include <new>
#include <string>

int SetClipboardText(HWND /*window*/, std::string_view text)
{
    // Only a lack of memory is translated here; other results come straight from the platform
    // call.
    try {
        return platform::SetClipboardText(sjis::CutAtBoundary(text, kClipboardTextLimit));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int ShowOpenFileDialog(HWND /*window*/, std::string& outPath, const char* filter, const char* title,
                       const char* defaultExt, const char* subFolder)
{
    platform::OpenFileRequest request;
    request.title = title ? title : "";
    request.filters = platform::ParseFilterString(filter);
    char cwd[4096];
    // If the current folder cannot be had, the request keeps its default start folder and
    // subFolder is not used.
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        // The current folder is a name on disk (UTF-8); the request speaks CP932.
        request.startFolder = sjis::FromUtf8(cwd).value_or(std::string());
        if (subFolder && *subFolder)
            request.startFolder += std::string("/") + subFolder;
    }
    const auto chosen = platform::ShowOpenFileDialog(request);
    if (!chosen)
        return 0;
    outPath = *chosen;
    // Only the part after the last slash is searched for a dot, so a dot in a folder name does not
    // count: "/a.b/save" with defaultExt "txt" becomes "/a.b/save.txt". name is a view into
    // outPath and must not be used after the append, which may move the text.
    const std::size_t slash = sjis::FindLastChar(outPath, '/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(outPath) : std::string_view(outPath).substr(slash + 1);
    if (defaultExt && *defaultExt && sjis::FindChar(name, '.') == std::string_view::npos)
        outPath += std::string(".") + defaultExt;
    return 1;
}

int SurfaceMonoTone(CDirectDrawSurface* surface)
{
    if (surface == nullptr || surface->GetPixelFormat() == 0)
        return 0;
    // MonoTone answers 0 for success, so the result is turned round.
    return surface->MonoTone() == 0 ? 1 : 0;
}
