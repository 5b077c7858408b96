/*
 * Reads the music room's track names from a list file and refuses names that are not plain file
 * names. Load passes the file's bytes to Parse, which clears the old tracks, skips the two leading
 * lines and checks each name before storing it. Track then answers by index, with an empty string
 * for a refused, absent or out-of-range track.
 */
#include "game/screens/extras/SoundList.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/file/FilePath.h"
#include "platform/text/ShiftJis.h"

const char* SoundList::FileName() { return "サウンドリスト.csv"; }

bool SoundList::IsPlainTrackName(std::string_view name)
{
    // The length limit counts bytes, not characters, so a double-byte character uses two.
    if (name.size() > kMaxNameLength || !platform::IsPlainDataName(name))
        return false;
    // One name in one folder: a separator (not the trail byte of a
    // character) would reach into another.
    for (std::size_t pos = 0; pos < name.size(); pos += sjis::CharLen(name, pos)) {
        // Steps by whole characters because the second byte of a Shift-JIS character can equal a
        // backslash; "表" ends in 0x5C. A bytewise search would refuse such names.
        const char c = name[pos];
        if (sjis::CharLen(name, pos) == 1 && (c == '\\' || c == '/' || c == ':'))
            return false;
    }
    return true;
}

void SoundList::Clear()
{
    m_headerNumber = 0;
    for (std::string& t : m_tracks)
        t.clear();
}

const std::string& SoundList::Track(int k) const
{
    static const std::string none;
    // Returns a reference, so the fallback is a static string that outlives the call.
    return k >= 0 && k < kTracks ? m_tracks[static_cast<std::size_t>(k)] : none;
}

int SoundList::Load(CFileAccess& files, std::string_view name)
{
    Clear();
    BufferHolder holder;
    std::uint32_t size = 0;
    if (!files.ReadFile(name, kArchiveData, holder, size)) {
        EngineLog().Printf("SoundList::Load %.*s cannot be read: the room has no tracks", static_cast<int>(name.size()),
                           name.data());
        return 0;
    }
    Parse(reinterpret_cast<const char*>(holder.get()), size);
    return 1;
}

void SoundList::Parse(const char* text, std::size_t size)
{
    Clear();
    if (!text)
        return;
    std::string line;
    std::size_t pos = CTextParser::GetLine(text, size, line);
    CTextParser::GetFieldInt(line, m_headerNumber, ",", 1);
    // Reads the heading only to move past it; the line's text is overwritten by the first track.
    if (pos < size)
        pos += CTextParser::GetLine(text + pos, size - pos, line);
    for (int k = 0; k < kTracks && pos < size; ++k) {
        pos += CTextParser::GetLine(text + pos, size - pos, line);
        std::string name;
        CTextParser::GetField(line, name, ",", 1);
        // A movie track becomes a path under the installation's movie
        // folder: no name may lead out of it.
        if (!name.empty() && !IsPlainTrackName(name)) {
            EngineLog().Printf("SoundList::Parse track %d is not a plain file name: passed over", k);
            // k still advances, so a refused or empty name leaves a gap and later tracks keep
            // their numbers: the file's fifth line is track 2 even if track 1 was refused.
            continue;
        }
        m_tracks[static_cast<std::size_t>(k)] = std::move(name);
    }
}
