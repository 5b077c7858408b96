// The free functions of the game that reach the desktop or a surface:
// clipboard, open-file dialog and the grey filter of image objects.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

class CDirectDrawSurface;

// The clipboard takes at most this many bytes of a text.
constexpr std::size_t kClipboardTextLimit = 1024;

// Puts at most the first 1024 bytes of text (cut at a character boundary)
// on the clipboard as plain text. 0 done, -1 no memory, -2 clipboard busy.
int SetClipboardText(HWND window, std::string_view text);

// The open-file dialog, starting in the current folder plus subFolder.
// filter is a Windows filter list ("Text\0*.txt\0\0"); a chosen name
// without an extension gets defaultExt. 1 with the path in outPath when a
// file was chosen, else 0.
int ShowOpenFileDialog(HWND window, std::string& outPath, const char* filter, const char* title,
                       const char* defaultExt, const char* subFolder);

// Turns the surface grey. 1 when it was converted; 0 when the surface has
// no pixel format of its own (a plain DIB) or cannot be locked.
int SurfaceMonoTone(CDirectDrawSurface* surface);
