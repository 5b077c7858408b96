// The sample game's extras: its CG, scene and sound lists and its flow
// chart, read from the archives the build made, with every entry pointing
// at something the sample has.
#include "engine/graphics/CDIB.h"
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/script/ArchiveFileReader.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/extras/CgGallery.h"
#include "game/screens/extras/MusicRoom.h"
#include "game/screens/extras/SceneReplay.h"
#include "game/screens/flowchart/FlowChartBoard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Opens the sample game's five built archives afresh for each test, then loads the real extras
// lists, screen layouts and flow-chart tables through the game's own classes and follows their
// entries to the files they name. SetUp fills m_files, which the tests and both helpers read from,
// so a failed opening ends a test before its body runs. Clicks are put straight to the gallery,
// scene and music models and to the chart board, with no window or frame loop. Fixed counts and
// entries tie the tests to the sample's present content.
class SampleExtrasTest : public ::testing::Test {
protected:
    CFileAccess m_files;
    void SetUp() override
    {
        // Reports are swallowed from before the first opening, so a failure shows only through the
        // return values the tests check.
        m_files.SetReportSink([](std::string_view, std::string_view) {});
        const std::string dir = MORIHA2_SAMPLE_DIR;
        ASSERT_EQ(m_files.OpenArchive(kArchiveScript, dir + "/msg.arc", kDataArchiveKey), 1);
        ASSERT_EQ(m_files.OpenArchive(kArchivePicture, dir + "/gra.arc", kDataArchiveKey), 1);
        ASSERT_EQ(m_files.OpenArchive(kArchiveSound, dir + "/snd.arc", kDataArchiveKey), 1);
        ASSERT_EQ(m_files.OpenArchive(kArchiveData, dir + "/dat.arc", kDataArchiveKey), 1);
        // The system archive opens with a key of its own, unlike the four before it.
        ASSERT_EQ(m_files.OpenArchive(kArchiveSystem, dir + "/system.arc", kSystemArchiveKey), 1);
    }
    // Every record is a button on the screen whose looks lie in its picture.
    void CheckLayout(const ScreenLayout& layout, int firstOther, const std::string& first, const std::string& other)
    {
        // Records below firstOther take their looks from the first picture, the rest from the
        // other one. A fatal assertion here leaves only this helper, so the calling test goes on
        // to its next screen.
        CDIB common, second;
        ASSERT_EQ(m_files.LoadDib(first, &common), 1);
        ASSERT_EQ(m_files.LoadDib(other, &second), 1);
        ASSERT_GT(common.GetWidth(), 0) << first;
        ASSERT_GT(second.GetWidth(), 0) << other;
        // Records count from 1, so the capacity itself is a valid index.
        for (int k = 1; k <= layout.GetCapacity(); ++k) {
            const LayoutRecord& r = layout[k];
            ASSERT_FALSE(r.IsEmpty()) << "record " << k;
            const CDIB& picture = k < firstOther ? common : second;
            for (const LayoutRecord::LookRect& l : r.looks) {
                // The bounds are exclusive ends: a look 100 wide may start at x 700 and end at
                // exactly 800, but not at 701. The source rectangle is held to the picture's size
                // in the same way.
                EXPECT_LE(l.x + l.w, 800) << "record " << k;
                EXPECT_LE(l.y + l.h, 600) << "record " << k;
                EXPECT_LE(l.sourceX + l.w, picture.GetWidth()) << "record " << k;
                EXPECT_LE(l.sourceY + l.h, picture.GetHeight()) << "record " << k;
            }
        }
    }
    // A size of 0 stands for a missing file, so an empty script counts as missing too.
    bool HasScript(const std::string& name) const { return m_files.GetFileSize(name, kArchiveScript) != 0; }
};

TEST_F(SampleExtrasTest, GalleryEntriesNameEventPicturesAndScripts)
{
    CEventCgList cgs;
    ASSERT_EQ(cgs.Load(m_files), 1);
    CgGallery gallery;
    ASSERT_EQ(gallery.GetPages().GetList().Load(m_files, ExtraList::CgFileName()), 1);
    int entries = 0;
    for (int page = 0; page < CgGallery::kPages; ++page) {
        for (int row = 0; row < ExtraList::kRows; ++row) {
            const ExtraListEntry& e = gallery.GetPages().GetList().Entry(page, row);
            // Unnamed rows and marked empty slots lead nowhere, so they are neither checked nor
            // counted.
            if (e.name.empty() || e.IsEmptySlot())
                continue;
            ++entries;
            // The unlock mode decides what an entry points at: pictures that must be in the CG
            // list, where blank names are unused places, or else a script named by the entry
            // itself.
            if (e.unlockMode == ExtraListEntry::kBySeenCgs) {
                for (const std::string& n : e.names) {
                    if (!n.empty()) {
                        EXPECT_GE(cgs.Find(n), 0) << n;
                    }
                }
            } else {
                EXPECT_TRUE(HasScript(e.name)) << e.name;
            }
        }
    }
    // Without an exact count, a list that loaded with no entries would pass the loop above
    // unchecked.
    EXPECT_EQ(entries, 5);
    EXPECT_TRUE(gallery.GetPages().GetList().Entry(0, 2).NeedsAll());
    EXPECT_TRUE(gallery.GetPages().GetList().Entry(0, 4).IsEmptySlot());
    EXPECT_EQ(gallery.GetPages().GetList().Entry(1, 0).names[0], "ev_last_train.bmp") << "the second page";
}

TEST_F(SampleExtrasTest, ScenesReplayScriptsOnceTheGameIsCleared)
{
    // The variable table reads through m_files, from the data archive only.
    CVariableTable vars(FileAccessReader(m_files, kArchiveData));
    ASSERT_EQ(vars.Load("variable.csv"), 1);
    SceneReplay scenes;
    ASSERT_EQ(scenes.GetPages().GetList().Load(m_files, ExtraList::SceneFileName()), 1);
    // A click passes only a record number, so the page it refers to has to be selected first.
    ASSERT_TRUE(scenes.GetPages().SelectPage(0));
    // The same click is made before and after g_clear is set, so the flag alone accounts for the
    // change from no request to a replay.
    EXPECT_EQ(scenes.OnClick(SceneReplay::kFirstThumbnailRecord, vars).kind, SceneReplayRequest::kNone);
    vars.SetValue("g_clear", 1);
    const SceneReplayRequest r = scenes.OnClick(SceneReplay::kFirstThumbnailRecord, vars);
    EXPECT_EQ(r.kind, SceneReplayRequest::kReplay);
    EXPECT_TRUE(HasScript(r.script)) << r.script;
    for (int page = 0; page < SceneReplay::kPages; ++page) {
        for (int row = 0; row < ExtraList::kRows; ++row) {
            const ExtraListEntry& e = scenes.GetPages().GetList().Entry(page, row);
            if (!e.name.empty() && !e.IsEmptySlot()) {
                EXPECT_TRUE(HasScript(e.name)) << e.name;
            }
        }
    }
    EXPECT_EQ(scenes.GetPages().GetList().Entry(1, 0).name, "replay_calls.txt");
}

TEST_F(SampleExtrasTest, TracksAreSoundsMoviesAndScriptsOfTheSample)
{
    MusicRoom room;
    ASSERT_EQ(room.GetList().Load(m_files), 1);
    // Indexed by request kind, so every kind's value must stay below 8.
    int kinds[8] = {};
    for (int k = 0; k < MusicRoom::kButtons; ++k) {
        const std::string& name = room.GetList().Track(k);
        if (name.empty())
            continue;
        // The first click's answer is dropped and the second's is judged, so what counts is the
        // request from a track that has already been clicked once.
        room.OnClick(MusicRoom::kFirstTrackRecord + k, false);
        const MusicRoomRequest r = room.OnClick(MusicRoom::kFirstTrackRecord + k, false);
        ++kinds[r.kind];
        switch (r.kind) {
        case MusicRoomRequest::kPlaySound:
            EXPECT_NE(m_files.GetFileSize(r.file, kArchiveSound), 0u) << r.file;
            break;
        case MusicRoomRequest::kPlayMovie:
            // The request carries a backslash path, while the file itself is looked for on disk in
            // the movie folder beside the archives, not inside one.
            EXPECT_EQ(r.file, "movie\\" + name);
            EXPECT_TRUE(std::filesystem::exists(std::string(MORIHA2_SAMPLE_DIR) + "/movie/" + name)) << name;
            break;
        case MusicRoomRequest::kStartScript:
            EXPECT_TRUE(HasScript(r.file)) << r.file;
            break;
        default:
            // A named track that asks for nothing fails here without ending the loop, so the
            // remaining tracks are still checked.
            ADD_FAILURE() << name << " does nothing in the music room";
        }
    }
    EXPECT_EQ(kinds[MusicRoomRequest::kPlaySound], 2);
    EXPECT_EQ(kinds[MusicRoomRequest::kPlayMovie], 1);
    EXPECT_EQ(kinds[MusicRoomRequest::kStartScript], 1);
}

TEST_F(SampleExtrasTest, LayoutsAndPicturesOfTheThreeScreens)
{
    CgGallery gallery;
    ASSERT_EQ(gallery.GetPages().GetLayout().Load(m_files, CgGallery::LayoutFileName()), 1);
    CheckLayout(gallery.GetPages().GetLayout(), CgGallery::kFirstThumbnailRecord, CgGallery::CommonPictureName(),
                gallery.GetPages().ThumbnailPictureName(0));
    SceneReplay scenes;
    ASSERT_EQ(scenes.GetPages().GetLayout().Load(m_files, SceneReplay::LayoutFileName()), 1);
    // Only the third page's thumbnails are measured against the layout; the loops below check just
    // the presence of every page's picture.
    CheckLayout(scenes.GetPages().GetLayout(), SceneReplay::kFirstThumbnailRecord, SceneReplay::CommonPictureName(),
                scenes.GetPages().ThumbnailPictureName(2));
    MusicRoom room;
    ASSERT_EQ(room.GetLayout().Load(m_files, MusicRoom::LayoutFileName()), 1);
    CheckLayout(room.GetLayout(), MusicRoom::kFirstTrackRecord, MusicRoom::CommonPictureName(),
                MusicRoom::TrackPictureName());
    for (const char* name : {CgGallery::BackgroundName(), SceneReplay::BackgroundName(), MusicRoom::BackgroundName()})
        EXPECT_NE(m_files.GetFileSize(name, kArchivePicture), 0u) << name;
    for (int p = 0; p < CgGallery::kPages; ++p)
        EXPECT_NE(m_files.GetFileSize(gallery.GetPages().ThumbnailPictureName(p), kArchivePicture), 0u) << p;
    for (int p = 0; p < SceneReplay::kPages; ++p)
        EXPECT_NE(m_files.GetFileSize(scenes.GetPages().ThumbnailPictureName(p), kArchivePicture), 0u) << p;
    // The digit strip is blended by its alpha plane.
    CDIB track;
    ASSERT_EQ(m_files.LoadDib(MusicRoom::TrackPictureName(), &track), 1);
    // The picture must still hold a full digit's height below row 704.
    EXPECT_GE(track.GetHeight(), 704 + MusicRoom::kDigitHeight);
}

TEST_F(SampleExtrasTest, FlowChartPicturesAndTheFlagsTheEndingSets)
{
    // Page 0, the route selection, needs its two pictures just as the charts do.
    for (int p = 0; p < FlowChartPages::kPageCount; ++p) {
        EXPECT_NE(m_files.GetFileSize(FlowChartPages::Page(p).background, kArchivePicture), 0u) << "page " << p;
        EXPECT_NE(m_files.GetFileSize(FlowChartPages::Page(p).chipPicture, kArchivePicture), 0u) << "page " << p;
    }
    CVariableTable vars(FileAccessReader(m_files, kArchiveData));
    ASSERT_EQ(vars.Load("variable.csv"), 1);
    // What the sample's ending sets.
    for (const char* flag : {"g_flow_prologue", "g_Prologue-01", "g_Prologue-02", "g_Prologue-03", "g_Prologue-ED"})
        ASSERT_EQ(vars.SetValue(flag, 1), 1) << flag;
    FlowChartBoard board;
    // flow_flg is not set in this test, so the page opened follows from the value variable.csv
    // gives it.
    ASSERT_EQ(board.Open(FlowChartBoard::kFromPlay, vars), 1);
    EXPECT_EQ(board.GetPage(), 1) << "flow_flg 0 opens the prologue";
    int lit = 0;
    for (int chip = 0; chip < board.GetChipCount(); ++chip)
        lit += board.IsLit(chip, 0, 0, vars);
    // Five flags are set but four chips light, because g_flow_prologue unlocks a button on the
    // route selection and not a chip on this chart.
    EXPECT_EQ(lit, 4);
    EXPECT_TRUE(board.IsLit(19, 0, 0, vars));
    board.SetPage(0, vars);
    // A route button needs both its flag and the mouse: button 0 lights at (300, 120) because
    // g_flow_prologue is 1, while button 1 stays dark at (300, 210) because its route was not
    // unlocked.
    EXPECT_TRUE(board.IsLit(0, 300, 120, vars));
    EXPECT_FALSE(board.IsLit(1, 300, 210, vars));
}

} // namespace
