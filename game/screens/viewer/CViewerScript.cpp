/*
 * Splits a script's text at newlines into a table of line starts and a list of display lines, then
 * turns a run position into a line number by binary search in that table. LoadFile has to run
 * first, since FindLine searches only the entries it filled, and SelectLine keeps the result
 * together with its display text. ConvertFile stands apart and touches none of this state.
 */
#include "game/screens/viewer/CViewerScript.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/file/File.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstdio>

CViewerScript::CViewerScript(CFileAccess& files)
    : CViewerWindow("CViewerScript", "CViewerScript::【スクリプトビュア】"), m_files(files), m_lineOffsets(kMaxLines, 0)
{
}

int CViewerScript::LoadFile(const char* text, std::size_t size, std::string_view name)
{
    m_lines.clear();
    std::size_t count = 0;
    std::size_t offset = 0;
    std::string line;
    while (offset < size) {
        const std::size_t next = CTextParser::GetToken(text, size, offset, line, "\n", "");
        // offset still points at the start of the line just read; it moves on to next only at the
        // end of the pass.
        if (count < kMaxLines)
            m_lineOffsets[count] = static_cast<std::uint32_t>(offset);
        // The list shows the line without its carriage return; a line that
        // has none (LF-only text, or the last line of the file) loses no
        // character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (count < kMaxLines)
            m_lines.push_back(line);
        ++count;
        offset = next;
    }
    // count also runs over lines past the limit, which were not stored, so it is clamped to what
    // the table holds.
    m_lineCount = static_cast<int>(std::min(count, kMaxLines));
    // Cut between characters, so a two-byte one is never split; 259 bytes and the fixed text fit
    // into title.
    m_name = std::string(sjis::CutAtBoundary(name, kMaxName));
    char title[320];
    std::snprintf(title, sizeof title, "現在読み込み中のファイル[%s]", m_name.c_str());
    SetTitle(title);
    SelectLine(0);
    return 1;
}

int CViewerScript::FindLine(std::uint32_t offset) const
{
    if (m_lineCount <= 0)
        return 0;
    // The last line whose start is at or before offset.
    const auto begin = m_lineOffsets.begin();
    const auto end = begin + m_lineCount;
    const auto it = std::upper_bound(begin, end, offset);
    return it == begin ? 0 : static_cast<int>(it - begin) - 1;
}

int CViewerScript::SelectLine(std::uint32_t offset)
{
    if (m_noTracking)
        return 0;
    m_selectedLine = FindLine(offset);
    char text[32];
    std::snprintf(text, sizeof text, "行番号[%05d]", m_selectedLine + 1);
    m_lineNumberText = text;
    return 1;
}

int CViewerScript::ConvertFile(std::string_view source, std::string_view output, std::string_view key)
{
    BufferHolder holder;
    std::uint32_t size = 0;
    if (!m_files.ReadFile(source, kArchiveScript, holder, size)) {
        // A string_view need not end in a NUL, hence the explicit length.
        EngineLog().Printf("CViewerScript::ConvertFile %.*s cannot be read", static_cast<int>(source.size()), source.data());
        return 0;
    }
    ScrambleLib(holder.get(), size, key);
    if (!platform::WriteWholeFile(output, holder.get(), size)) {
        EngineLog().Printf("CViewerScript::ConvertFile %.*s cannot be written", static_cast<int>(output.size()), output.data());
        return 0;
    }
    return 1;
}
