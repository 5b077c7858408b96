// The desktop's open-file dialog.
//
// SDL has none, so the dialog is the desktop's own zenity program, started
// directly (no shell) with the title, start folder and filters as separate
// arguments. Without zenity, or when the user cancels, nothing is chosen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct OpenFileRequest {
    std::string title;                                        // CP932
    std::string startFolder;                                  // CP932, '\' or '/'
    std::vector<std::pair<std::string, std::string>> filters; // (description, "*.txt;*.csv"), CP932
};

// Splits a Windows filter string ("Text\0*.txt\0All\0*.*\0\0") into its pairs.
std::vector<std::pair<std::string, std::string>> ParseFilterString(const char* filter);

// The arguments the dialog program is started with (after its name).
std::vector<std::string> OpenFileDialogArguments(const OpenFileRequest& request);

// Runs the dialog; the chosen path as CP932, or nothing. The program is
// looked up in PATH as "zenity" unless MORIHA2_FILE_DIALOG names another.
std::optional<std::string> ShowOpenFileDialog(const OpenFileRequest& request);

} // namespace platform
