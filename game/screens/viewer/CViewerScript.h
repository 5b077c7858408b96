// The script viewer: the lines of the script being run, with a line-start
// table the interpreter fills at every script load, the position tracker,
// the run requests of its dialog and the .lib converter.
#pragma once

#include "game/screens/viewer/CViewerWindow.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFileAccess;

class CViewerScript : public CViewerWindow {
public:
    static constexpr std::size_t kMaxLines = 100000;
    static constexpr std::size_t kMaxName = 259;

    explicit CViewerScript(CFileAccess& files);

    // Rebuilds the line table and the line list from a script's text;
    // answers 1. Only the first kMaxLines line starts are kept.
    int LoadFile(const char* text, std::size_t size, std::string_view name);
    // The line (from 0) that holds the byte at offset.
    int FindLine(std::uint32_t offset) const;
    // Follows the run position: 0 when tracking is switched off, else
    // selects the line that holds offset and answers 1.
    int SelectLine(std::uint32_t offset);

    // Writes source (read from the script archive) scrambled as a .lib
    // file with key to output; 1 written, 0 when the source cannot be read
    // or the output cannot be written.
    int ConvertFile(std::string_view source, std::string_view output, std::string_view key);

    int GetLineCount() const { return m_lineCount; }
    std::uint32_t GetLineOffset(int line) const { return m_lineOffsets[static_cast<std::size_t>(line)]; }
    const std::vector<std::string>& GetLines() const { return m_lines; }
    const std::string& GetFileName() const { return m_name; }
    int GetSelectedLine() const { return m_selectedLine; }
    const std::string& GetLineNumberText() const { return m_lineNumberText; }

    // The dialog's requests; nothing in the game reads them.
    struct Requests {
        std::int32_t restart = 0;    // run main.txt from its start
        std::int32_t runFile = 0;    // run runFileName
        std::int32_t noHistory = 0;  // keep no run history
        std::int32_t jump = 0;       // jump to jumpLine
        std::int32_t jumpLine = 0;
        std::string runFileName;
    };
    const Requests& GetRequests() const { return m_requests; }
    // The "do not follow the run position" box.
    void SetNoTracking(bool on) { m_noTracking = on; }

private:
    CFileAccess& m_files;
    std::vector<std::uint32_t> m_lineOffsets;
    int m_lineCount = 0;
    std::vector<std::string> m_lines;
    std::string m_name;
    int m_selectedLine = -1;
    std::string m_lineNumberText;
    bool m_noTracking = false;
    Requests m_requests;
};
