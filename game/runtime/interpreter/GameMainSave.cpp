/*
 * Turns the running play into a save file and back, and does the same for the settings file with
 * its global variables, settings words and seen CGs. Saving gathers the state into a SaveSnapshot,
 * has it turned into bytes and writes them in one call; loading reads, checks and probes
 * everything first and only then applies it. Both files carry the whole variable table, but play
 * variables are taken back only from a save and globals only from the settings data. File names
 * pass through SavePath or SystemPath, whose empty result means a refused name. The save screens
 * read thumbnail and date straight from the file without loading it.
 */
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/graphics/CDIB.h"
#include "engine/util/CLogFile.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/save/SaveFileFormat.h"
#include "game/runtime/save/SaveSummary.h"
#include "game/runtime/save/SystemDataFile.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/file/File.h"
#include "platform/file/FilePath.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// Far above any save a play can make (a thousand image objects and
// variables each); a larger file is refused before it is read.
constexpr std::uint64_t kMaxFileSize = 64u << 20;

// The fields are kept as the C library counts them: month 0 is January and year 100 is 2000.
// Whoever shows the time has to add the offsets.
SaveTime LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    SaveTime t;
    t.second = tm.tm_sec;
    t.minute = tm.tm_min;
    t.hour = tm.tm_hour;
    t.day = tm.tm_mday;
    t.month = tm.tm_mon;
    t.year = tm.tm_year;
    t.weekday = tm.tm_wday;
    t.yearDay = tm.tm_yday;
    t.daylight = tm.tm_isdst;
    return t;
}

// Copies at most N - 1 bytes into a zeroed field, so the text is terminated and no stale bytes
// reach the file. With N = 8, a text of ten letters keeps its first seven.
template <std::size_t N>
void CopyText(char (&out)[N], const char* in)
{
    std::memset(out, 0, N);
    std::memcpy(out, in, strnlen(in, N - 1));
}

// The size is tested before memory is set aside for it. An empty file counts as read and leaves
// out empty, so the format reader has to judge it.
int ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& out)
{
    platform::ReadOnlyFile file;
    if (!file.Open(path) || file.Size() > limit)
        return 0;
    out.resize(static_cast<std::size_t>(file.Size()));
    return out.empty() || file.ReadAt(0, out.data(), out.size()) ? 1 : 0;
}

} // namespace

// An empty result means the name was refused. Callers must test for it before they open, write or
// delete anything.
std::string CGameMain::SavePath(std::string_view file) const
{
    if (!platform::IsPlainDataName(file))
        return {};
    return m_save.installPath + "save\\" + std::string(file);
}

std::string CGameMain::SystemPath(std::string_view file) const
{
    if (!platform::IsPlainDataName(file))
        return {};
    return m_save.installPath + "sys\\" + std::string(file);
}

int CGameMain::ReadSaveFile(std::string_view file, std::vector<std::uint8_t>& out) const
{
    const std::string path = SavePath(file);
    return !path.empty() && ReadWholeFile(path, kMaxFileSize, out);
}

// Saves.

void CGameMain::FillSnapshot(SaveSnapshot& s)
{
    // The summary is made from the text of the current message state.
    MakeSaveSummary(GetCurrentState().text, s.summary);
    CopyText(s.scriptName, m_script.scriptName);
    // Copies the whole field, so m_sceneTitle must be at least as large; the last byte is then
    // forced to zero in case the title filled it.
    std::memcpy(s.sceneTitle, m_sceneTitle, sizeof s.sceneTitle);
    s.sceneTitle[sizeof s.sceneTitle - 1] = '\0';
    s.reserved1 = m_reserved[0];
    s.readPosition = m_readPos;
    s.reserved2 = m_reserved[1];
    s.reserved3 = m_reserved[2];
    s.callStack = m_script.returns;
    FillSavedChoices(s.choices, s.mask);
    s.currentWindow = m_currentWindow;
    for (int i = 0; i < kWindowCount; ++i)
        s.windows[static_cast<std::size_t>(i)] = m_windows[static_cast<std::size_t>(i)];
    s.choiceWindow = m_choiceWindow;
    FillSavedImages(s.images, s.zooms);
    s.soundCount = SaveSnapshot::kSoundChannels;
    FillSavedSounds(s.sounds);
    FillSavedWeather(s.weather);
    // Emptied first, so filling the same snapshot twice does not double the lists. Globals are
    // written along with the play variables; ApplySnapshot leaves them out when it reads.
    s.numbers.clear();
    s.strings.clear();
    if (m_variables) {
        for (int i = 0; i < m_variables->NumberCount(); ++i)
            s.numbers.push_back(*m_variables->GetNumberRecord(i));
        for (int i = 0; i < m_variables->StringCount(); ++i)
            s.strings.push_back(*m_variables->GetStringRecord(i));
    }
    s.systemIcon = m_systemIcon;
}

// Composes the play screen afresh on a surface of its own, so nothing that is on screen changes.
// It then lays the covers over it, shrinks the result and stores it as packed 24-bit rows.
void CGameMain::MakeThumbnail(SaveSnapshot& s)
{
    CDirectDrawSurface copy;
    copy.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, m_surfaceFormat);
    copy.Fill(0, 0, 0);
    // The composed picture layers of the play screen.
    ComposeFrame(&copy);
    UpdateZoomObjects(&copy);
    // The covers: each listed picture's shape in white, on the thumbnail only.
    if (m_links.loadPicture) {
        std::vector<SavedImageObject> images;
        std::vector<SavedZoomView> zooms;
        FillSavedImages(images, zooms);
        for (const SavedImageObject& o : images) {
            const char* cover = FindHighlight(o.pictureName);
            // Slots not in use and pictures without an entry in the highlight list need no cover.
            if (!o.inUse || !cover)
                continue;
            CDirectDrawSurface shape;
            if (!m_links.loadPicture(cover, shape) || shape.GetWidth() <= 0)
                continue;
            shape.Fill(255, 255, 255);
            copy.BitBltAlpha(0, 0, 800, 600, &shape, 0, 0, 255);
        }
    }
    CDirectDrawSurface small;
    small.Create(SaveSnapshot::kThumbWidth, SaveSnapshot::kThumbHeight, CDirectDrawSurface::kCapsSystemMemory,
                 m_surfaceFormat);
    small.StretchBlt(0, 0, SaveSnapshot::kThumbWidth, SaveSnapshot::kThumbHeight, &copy, 0, 0, 800, 600);
    CDIB dib;
    // Cleared before the bitmap is tried: if that fails, the save is still written, with a
    // thumbnail of zeros. Note that the CDIB calls return 0 for success, unlike the methods here.
    s.thumbnail.fill(0);
    if (dib.Create(SaveSnapshot::kThumbWidth, SaveSnapshot::kThumbHeight, 1, 24) != 0 ||
        dib.CopyFromSurface(small) != 0)
        return;
    // Rows are copied one by one and packed without gaps, so row y starts at y * kRow in the file
    // whatever row spacing the bitmap uses. LoadSaveThumbnail relies on this layout.
    constexpr std::size_t kRow = SaveSnapshot::kThumbWidth * 3;
    for (int y = 0; y < SaveSnapshot::kThumbHeight; ++y)
        if (const std::uint8_t* row = dib.GetRow(y))
            std::memcpy(s.thumbnail.data() + kRow * static_cast<std::size_t>(y), row, kRow);
}

// Returns 1 only when the file has been written. Mode, name and script are checked before anything
// is made, and each refusal but the one for the mode is logged.
int CGameMain::SaveGame(std::string_view file)
{
    if (m_gameMode != 0)
        return 0;
    const std::string path = SavePath(file);
    if (path.empty()) {
        EngineLog().Printf("CGameMain::SaveGame %.*s は保存先になりません", static_cast<int>(file.size()), file.data());
        return 0;
    }
    // A file without a script could never be loaded again.
    if (!m_script.scriptName[0]) {
        EngineLog().Printf("CGameMain::SaveGame スクリプトがないので %s は書きません", path.c_str());
        return 0;
    }
    // The result is not looked at here; a folder that could not be made shows up as a failed write
    // below.
    platform::CreateFolder(m_save.installPath + "save\\");
    auto s = std::make_unique<SaveSnapshot>();
    MakeThumbnail(*s);
    // A clock set in m_save takes the place of the system's.
    s->time = m_save.localTime ? m_save.localTime() : LocalTimeNow();
    FillSnapshot(*s);
    const std::vector<std::uint8_t> bytes = SaveFileFormat::Write(*s);
    if (!platform::WriteWholeFile(path, bytes.data(), bytes.size(), m_save.writeSteps)) {
        EngineLog().Printf("CGameMain::SaveGame %s を書けません: %s", path.c_str(), std::strerror(errno));
        return 0;
    }
    return 1;
}

int CGameMain::LoadGame(std::string_view file)
{
    if (m_gameMode != 0)
        return 0;
    // Everything is read and checked before the play is touched.
    std::vector<std::uint8_t> bytes;
    if (!ReadSaveFile(file, bytes)) {
        EngineLog().Printf("CGameMain::LoadGame %.*s を開けません", static_cast<int>(file.size()), file.data());
        return 0;
    }
    auto s = std::make_unique<SaveSnapshot>();
    std::string why;
    // The reader gets the number of icons for its checks; without a formatter that number is 0.
    const int icons = m_formatter ? m_formatter->GetIconCount() : 0;
    if (!SaveFileFormat::Read(bytes.data(), bytes.size(), icons, *s, why)) {
        EngineLog().Printf("CGameMain::LoadGame %.*s は壊れています: %s", static_cast<int>(file.size()), file.data(),
                           why.c_str());
        return 0;
    }
    {
        // The script is opened into a state of its own, so m_script is untouched if the save is
        // refused. A position equal to the text size is accepted as the end: with 500 bytes of
        // text, 500 passes and 501 does not.
        ScriptState probe;
        m_reader.OpenScript(s->scriptName, probe);
        if (probe.text.empty() || s->readPosition > probe.TextSize()) {
            EngineLog().Printf("CGameMain::LoadGame %.*s のスクリプト %s を続けられません",
                               static_cast<int>(file.size()), file.data(), s->scriptName);
            return 0;
        }
    }

    StopSkip();
    StopAuto();
    // The settings file stays current for the screens and the next run; the
    // globals, settings and CG bits come back from memory, so a failed write
    // cannot bring back older ones.
    WriteSystemData("option.dat");
    // Taken before ApplySnapshot and put back after it, so that whatever the saved script's start
    // or the snapshot does to globals, settings or seen CGs is undone.
    SystemData globals;
    FillSystemData(globals);
    ApplySnapshot(*s);
    ApplyGlobals(globals);
    return 1;
}

// Puts a snapshot into the play without checking it; LoadGame must have done that. StartScript
// comes first because it begins the script anew, and position, return stack and the rest are then
// laid over it.
void CGameMain::ApplySnapshot(const SaveSnapshot& s)
{
    // The screen afresh, at the saved script.
    StartScript(s.scriptName);
    m_readPos = s.readPosition;
    m_reserved[0] = s.reserved1;
    m_reserved[1] = s.reserved2;
    m_reserved[2] = s.reserved3;
    m_script.returns = s.callStack;
    std::memcpy(m_sceneTitle, s.sceneTitle, sizeof m_sceneTitle);
    ApplySavedChoices(s.choices, s.mask);

    m_currentWindow = s.currentWindow;
    for (int i = 0; i < kWindowCount; ++i) {
        MessageState& w = m_windows[static_cast<std::size_t>(i)];
        w = s.windows[static_cast<std::size_t>(i)];
        WindowFramePair& pair = m_frames[static_cast<std::size_t>(i)];
        // The picture is released and loaded again only for a window whose save names one.
        if (w.framePicture[0] && m_links.loadPicture) {
            pair.picture.Release();
            m_links.loadPicture(w.framePicture, pair.picture);
        }
        // Box and font are set before Render, since the text is drawn into the layer with them.
        ApplyWindowBox(i);
        if (m_formatter) {
            ApplyWindowFont(i);
            m_formatter->Render(w.text, &pair.textLayer, 0, 1);
        }
        if (w.text.speaker[0])
            DrawName(w.text.speaker);
    }
    m_choiceWindow = s.choiceWindow;
    // The loop left the formatter with the last window's font. The choice window's font is applied
    // next and the current window's last, so the text that follows uses the right one.
    if (m_formatter)
        ApplyFontToFormatter(m_choiceWindow);
    ApplyWindowFont();

    ApplySavedImages(s.images, s.zooms);
    ApplySavedSounds(s.sounds);

    // Play variables by value, clamped to today's ranges; the globals are
    // the settings file's.
    if (m_variables) {
        // Globals are passed over, so loading an old save does not take back what the player has
        // unlocked or set since.
        for (const NumberVariable& v : s.numbers)
            if (!CVariableTable::IsGlobalName(v.name))
                m_variables->SetValue(v.name, v.value);
        for (const StringVariable& v : s.strings)
            if (!CVariableTable::IsGlobalName(v.name))
                m_variables->SetString(v.name, v.text);
    }
    // Any saved value other than 1 counts as hidden.
    m_systemIcon = s.systemIcon == 1 ? 1 : 0;
    SetGroupVisible(m_systemIcon);
    ApplySavedWeather(s.weather);

    // With a menu or mask open the play waits for a choice; otherwise it waits at the page that
    // was saved.
    m_pageWait = m_choices.menu.open || m_choices.mask.open ? 0 : 1;
    if (m_readState)
        m_readState->SetPageCounter(m_script.scriptName, m_readPos);
}

int CGameMain::QuickLoad()
{
    if (m_gameMode != 0)
        return 0;
    return LoadGame("saveq.sav");
}

// Tells only whether the file can be opened; a damaged save also gives 1, and LoadGame is what
// finds the damage.
int CGameMain::SaveFileExists(std::string_view file) const
{
    const std::string path = SavePath(file);
    return !path.empty() && platform::CanOpenForRead(path) ? 1 : 0;
}

void CGameMain::DeleteSaveFile(std::string_view file) const
{
    const std::string path = SavePath(file);
    if (path.empty())
        return;
    // The path is first matched to a file on the host. If none is found there is nothing to
    // delete, and a failed removal is not reported.
    if (const auto host = platform::FindHostPath(path))
        std::remove(host->c_str());
}

int CGameMain::LoadSaveThumbnail(std::string_view file, CDirectDrawSurface* surface, int x, int y, int w,
                                 int h) const
{
    const std::string path = SavePath(file);
    platform::ReadOnlyFile in;
    if (path.empty() || !surface || !in.Open(path))
        return 0;
    std::vector<std::uint8_t> pixels(SaveSnapshot::kThumbBytes);
    // The thumbnail is the first thing in a save file, so it is read from offset 0 without
    // checking the rest. A file shorter than kThumbBytes gives 0 and leaves the surface as it was.
    if (!in.ReadAt(0, pixels.data(), pixels.size()))
        return 0;
    CDIB dib;
    if (dib.Create(SaveSnapshot::kThumbWidth, SaveSnapshot::kThumbHeight, 1, 24) != 0)
        return 0;
    constexpr std::size_t kRow = SaveSnapshot::kThumbWidth * 3;
    for (int row = 0; row < SaveSnapshot::kThumbHeight; ++row)
        if (std::uint8_t* out = dib.GetRow(row))
            std::memcpy(out, pixels.data() + kRow * static_cast<std::size_t>(row), kRow);
    CDirectDrawSurface small;
    // Made in the target's pixel format, so the stretch copies between surfaces of the same kind.
    small.Create(SaveSnapshot::kThumbWidth, SaveSnapshot::kThumbHeight, CDirectDrawSurface::kCapsSystemMemory,
                 surface->GetPixelFormat());
    small.CopyFromDIB(dib);
    surface->StretchBlt(x, y, w, h, &small, 0, 0, SaveSnapshot::kThumbWidth, SaveSnapshot::kThumbHeight);
    return 1;
}

// Returns 1 once the time has been read, even if there was no formatter or surface to draw it
// with.
int CGameMain::DrawSaveDate(std::string_view file, CDirectDrawSurface* surface, int x, int y) const
{
    const std::string path = SavePath(file);
    platform::ReadOnlyFile in;
    if (path.empty() || !in.Open(path))
        return 0;
    // Only the time's own bytes are read; the reader takes them at their offset.
    std::vector<std::uint8_t> bytes(save_layout::kSummary);
    SaveTime time;
    if (!in.ReadAt(save_layout::kTime, bytes.data() + save_layout::kTime, save_layout::kSummary - save_layout::kTime) ||
        !SaveFileFormat::ReadTime(bytes.data(), bytes.size(), time))
        return 0;
    if (m_formatter && surface)
        m_formatter->DrawTextColor(FormatSaveDate(time).c_str(), surface, x + 4, y + 6, 20, 255, 255, 255);
    return 1;
}

int CGameMain::ReadHighlightList(std::string_view file)
{
    // Emptied before reading, so after a failed read no covers are drawn instead of those of an
    // earlier list.
    m_save.highlights.Clear();
    std::string text;
    if (!m_links.readDataFile || !m_links.readDataFile(file, text))
        return 0;
    m_save.highlights.LoadText(text);
    return 1;
}

// The settings file.

void CGameMain::FillSystemData(SystemData& out) const
{
    // Collects the whole table, play variables included; ApplyGlobals picks out the globals when
    // the data comes back.
    out.numbers.clear();
    out.strings.clear();
    if (m_variables) {
        for (int i = 0; i < m_variables->NumberCount(); ++i)
            out.numbers.push_back(*m_variables->GetNumberRecord(i));
        for (int i = 0; i < m_variables->StringCount(); ++i)
            out.strings.push_back(*m_variables->GetStringRecord(i));
    }
    out.settings = m_settings;
    out.cgSeen = m_save.cgSeen;
}

// The counterpart of the filter in ApplySnapshot: only global names are taken, while settings and
// seen CGs are replaced as a whole.
void CGameMain::ApplyGlobals(const SystemData& data)
{
    if (m_variables) {
        for (const NumberVariable& v : data.numbers)
            if (CVariableTable::IsGlobalName(v.name))
                m_variables->SetValue(v.name, v.value);
        for (const StringVariable& v : data.strings)
            if (CVariableTable::IsGlobalName(v.name))
                m_variables->SetString(v.name, v.text);
    }
    m_settings = data.settings;
    m_save.cgSeen = data.cgSeen;
}

// Returns 1 only when the file was written. The variablesLoaded flag must be set before this is
// called, or the file is left as it is.
int CGameMain::WriteSystemData(std::string_view file)
{
    const std::string path = SystemPath(file);
    if (path.empty())
        return 0;
    // A table that never loaded would wipe every global of the file.
    if (!m_variables || !m_save.variablesLoaded) {
        EngineLog().Printf("CGameMain::WriteSystemData 変数表がないので %s はそのままです", path.c_str());
        return 0;
    }
    platform::CreateFolder(m_save.installPath + "sys\\");
    SystemData data;
    FillSystemData(data);
    const std::vector<std::uint8_t> bytes = SystemDataFile::Write(data);
    if (!platform::WriteWholeFile(path, bytes.data(), bytes.size(), m_save.writeSteps)) {
        EngineLog().Printf("CGameMain::WriteSystemData %s を書けません: %s", path.c_str(), std::strerror(errno));
        return 0;
    }
    return 1;
}

int CGameMain::ReadSystemData(std::string_view file)
{
    // Cleared before anything can fail, so a missing or unusable file means no CG counts as seen.
    // Variables and settings keep their values then, because the file is parsed into data first.
    m_save.cgSeen.Clear();
    const std::string path = SystemPath(file);
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !ReadWholeFile(path, kMaxFileSize, bytes))
        return 0;
    SystemData data;
    std::string why;
    if (!SystemDataFile::Read(bytes.data(), bytes.size(), data, why)) {
        EngineLog().Printf("CGameMain::ReadSystemData %s は使えません (%s); 既定の設定のままです", path.c_str(),
                           why.c_str());
        return 0;
    }
    ApplyGlobals(data);
    return 1;
}

int CGameMain::IsCgSeen(std::string_view picture) const
{
    if (!m_save.eventCgList)
        return 0;
    // The number Find gives is the bit that is tested, and MarkCgSeen sets the same one. Stored
    // bits therefore mean the same pictures only while the list keeps its numbering.
    return m_save.cgSeen.IsSet(m_save.eventCgList->Find(picture));
}

void CGameMain::MarkCgSeen(std::string_view picture)
{
    if (m_save.eventCgList)
        m_save.cgSeen.Set(m_save.eventCgList->Find(picture));
}

// Changes only the settings in memory; the next WriteSystemData carries them to the file.
void CGameMain::SetLastSaveSlot(int page, int slot)
{
    m_settings[SettingsBlock::kLastSavePage] = page;
    m_settings[SettingsBlock::kLastSaveSlot] = slot;
}
