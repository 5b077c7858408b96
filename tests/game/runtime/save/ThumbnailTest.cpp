// The save thumbnail: the play screen without its windows, scaled to
// 128x96, with the white covers of highlight.csv; and the slot readers.
#include "game/runtime/save/CHighlightList.h"
#include "game/runtime/save/SaveFileFormat.h"
#include "tests/game/runtime/interpreter/PlayFixture.h"
#include "tests/game/runtime/save/SaveTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using play_test::Play;

// Follows a cover from the highlight list to a save slot. The list maps a picture name to a cover
// name; making a thumbnail looks up the pictures of the image objects in use and paints white
// where the cover's alpha plane is set, and the slot readers draw the stored result back onto a
// screen. ThumbPlay supplies the list and the cover through the game's links, so the highlight
// list has to be read before a thumbnail is made.
TEST(HighlightList, EveryLineCountsAndTheFirstMatchWins)
{
    CHighlightList list;
    // The first two names differ only in case. Lookup ignores case, so both match "Chara.bmp" and
    // the earlier line must win.
    std::string text = "chara.bmp,cover1.bmp\r\nCHARA.BMP,cover2.bmp\r\nother.bmp,cover3.bmp\r\n";
    EXPECT_EQ(list.LoadText(text), 3) << "the first line is an entry, not a header";
    ASSERT_NE(list.Find("Chara.bmp"), nullptr);
    EXPECT_STREQ(list.Find("Chara.bmp"), "cover1.bmp");
    EXPECT_STREQ(list.Find("other.bmp"), "cover3.bmp");
    EXPECT_EQ(list.Find("none.bmp"), nullptr);
    EXPECT_EQ(list.Find(""), nullptr);

    std::string many;
    // Makes p0 to p300, one line more than the 300 the list holds, so p300 is the one dropped.
    for (int i = 0; i < 301; ++i)
        many += "p" + std::to_string(i) + ".bmp,c.bmp\r\n";
    EXPECT_EQ(list.LoadText(many), 300);
    EXPECT_EQ(list.Find("p300.bmp"), nullptr);
    // Names are cut to 31 bytes.
    list.LoadText(std::string(40, 'a') + "," + std::string(40, 'b') + "\n");
    // Finding this name after the list was full also shows that loading replaces the old entries.
    EXPECT_STREQ(list.Find(std::string(31, 'a')), std::string(31, 'b').c_str());
}

// The folder comes before the game, which writes its saves there, so it is removed only after the
// game is gone.
struct ThumbPlay {
    save_test::Folder folder;
    Play play{{"main.txt", "Text in the window<KW>\r\n"}};
    ThumbPlay()
    {
        play.game->SetInstallPath(folder.Install());
        // cover.bmp: white where its plane is set, the top-left quarter.
        play.game->GetLinks().loadPicture = [](std::string_view name, CDirectDrawSurface& s) {
            // Only the cover can be loaded; chara.bmp itself has no picture here and can't add
            // anything to the thumbnail.
            if (name != "cover.bmp")
                return 0;
            s.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
            // A colour other than white, so that a white pixel in the thumbnail shows that the
            // cover's plane was used and not its colours.
            s.Fill(10, 20, 30);
            s.GetAlphaPlane().Fill(0);
            s.GetAlphaPlane().FillRect(0, 0, 400, 300, 255);
            return 1;
        };
        play.game->GetLinks().readDataFile = [](std::string_view name, std::string& out) {
            if (name != "highlight.csv")
                return 0;
            out = "chara.bmp,cover.bmp\r\n";
            return 1;
        };
    }
    // Thumbnail rows are 128 pixels of three bytes. The pointer refers into the snapshot and is
    // valid only while that lives.
    const std::uint8_t* Pixel(const SaveSnapshot& s, int x, int y) { return &s.thumbnail[(y * 128 + x) * 3]; }
};

TEST(SaveThumbnail, NoWindowsAndACoverOnlyWhereThePlaneIsSet)
{
    ThumbPlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(30);
    ASSERT_EQ(p.play.game->ReadHighlightList("highlight.csv"), 1);
    auto s = std::make_unique<SaveSnapshot>();
    p.play.game->MakeThumbnail(*s);
    // No image object is in use yet, so anything that isn't black would have to come from the
    // windows.
    for (std::uint8_t byte : s->thumbnail)
        ASSERT_EQ(byte, 0) << "the windows are not in the thumbnail";

    std::vector<SavedImageObject> images(1);
    std::strcpy(images[0].pictureName, "CHARA.bmp");
    images[0].inUse = 1;
    p.play.game->ApplySavedImages(images, {});
    p.play.game->MakeThumbnail(*s);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Pixel(*s, 10, 10)[i], 255);
        // The cover's 400x300 corner of 800x600 scales to 64x48 of 128x96, so (63, 47) is its last
        // pixel and (64, 48) lies just outside.
        EXPECT_EQ(p.Pixel(*s, 63, 47)[i], 255);
        EXPECT_EQ(p.Pixel(*s, 64, 48)[i], 0);
        EXPECT_EQ(p.Pixel(*s, 127, 95)[i], 0);
    }
}

TEST(SaveThumbnail, TheSlotReadersShowThePictureAndTheDate)
{
    ThumbPlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    // A fixed clock keeps the stored date independent of when the test runs.
    p.play.game->GetSaveState().localTime = [] { return SaveTime{0, 9, 7, 5, 2, 124, 2, 64, 0}; };
    p.play.game->ReadHighlightList("highlight.csv");
    std::vector<SavedImageObject> images(1);
    std::strcpy(images[0].pictureName, "chara.bmp");
    images[0].inUse = 1;
    p.play.game->ApplySavedImages(images, {});
    ASSERT_EQ(p.play.game->SaveGame("save3.sav"), 1);

    CDirectDrawSurface screen;
    screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    screen.Fill(255, 0, 0);
    // The 128x96 thumbnail is drawn at twice its size from (100, 100), so the cover ends at x 228
    // and y 196. Pixel (110, 110) falls inside it, while (300, 250) maps to (100, 75) in the
    // thumbnail, which is black.
    ASSERT_EQ(p.play.game->LoadSaveThumbnail("save3.sav", &screen, 100, 100, 256, 192), 1);
    const std::uint8_t* row = screen.Lock();
    const int pitch = screen.GetPitch();
    // Rows are stepped by the pitch, which may be larger than width * 4; the pointer is used only
    // between Lock and Unlock.
    auto px = [&](int x, int y) { return row + y * pitch + x * 4; };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(px(110, 110)[i], 255) << "the cover, white";
        EXPECT_EQ(px(300, 250)[i], 0) << "black where nothing covers";
    }
    // Byte 2 is red in this surface, so the red fill reads as 255 here and 0 in byte 0.
    EXPECT_EQ(px(50, 50)[2], 255) << "outside the rectangle nothing changes";
    EXPECT_EQ(px(50, 50)[0], 0);
    screen.Unlock();
    // A slot without a file must make both readers return 0.
    EXPECT_EQ(p.play.game->LoadSaveThumbnail("none.sav", &screen, 0, 0, 128, 96), 0);
    EXPECT_EQ(p.play.game->DrawSaveDate("save3.sav", &screen, 0, 0), 1);
    EXPECT_EQ(p.play.game->DrawSaveDate("none.sav", &screen, 0, 0), 0);
}

} // namespace
