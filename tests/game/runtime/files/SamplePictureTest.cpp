// The sample game's pictures, drawn from their recipes and packed into its
// gra.arc, read back through the file access as the game loads them.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/files/CFileAccess.h"

#include <gtest/gtest.h>

namespace {

TEST(SamplePictures, LoadFromThePictureArchive)
{
    CFileAccess files;
    ASSERT_EQ(files.OpenArchive(kArchivePicture, MORIHA2_SAMPLE_DIR "/gra.arc", kDataArchiveKey), 1);
    for (const char* name : {"bg_room.bmp", "chara_a.bmp", "title.bmp", "window_frame.bmp"}) {
        SCOPED_TRACE(name);
        CDirectDrawSurface surface;
        ASSERT_EQ(files.LoadSurface(name, &surface), 1);
        EXPECT_GT(surface.GetWidth(), 0);
        EXPECT_GT(surface.GetHeight(), 0);
    }
    // The room is a full-screen background; its wall is a light gradient.
    CDirectDrawSurface room;
    ASSERT_EQ(files.LoadSurface("BG_ROOM.BMP", &room), 1);
    EXPECT_EQ(room.GetWidth(), 800);
    EXPECT_EQ(room.GetHeight(), 600);
}

} // namespace
