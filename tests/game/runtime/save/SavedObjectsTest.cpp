// Image objects and zoom views into their saved records and back, over
// real pictures of an archive.
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/runtime/save/SavedObjects.h"
#include "tests/game/presentation/image/ImageFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test sets up a live object through CImageObjectManager, stores it into a plain record,
// restores that record into a second, fresh object and compares the two. The record carries the
// picture by name, so restoring goes through the manager, which has the archive to load from. The
// values differ from a fresh object's, so a field that was not carried over shows up.
TEST(SavedObjects, AnImageObjectComesBackWithItsPictureAndEffect)
{
    imagetest::Archives archives;
    archives.AddPicture("chara.bmp", imagetest::Ramp(12, 10, true), tools::BmpKind::Rgb24Alpha);
    CFileAccess& files = archives.Open();
    CAnimeManager anime(files);
    CImageObjectManager manager(files, anime);

    ImageObject object;
    object.surface = std::make_unique<CObjectSurface>(files, anime);
    manager.Load(&object, "chara.bmp");
    object.inUse = 1;
    object.x = 120;
    object.y = -40;
    object.index = 3;
    object.offsetX = 9; // not kept
    // Set directly, without loading a second picture, so only the name's trip through the record
    // is checked.
    object.surface->GetImageInfo().secondName = "second.bmp";
    manager.SetZoom(&object, 150);
    manager.SetTone(&object, 10, 20, 30, 128);
    // The effect is applied before storing, which is why the record is expected to hold effect
    // frame 1.
    manager.ApplyEffect(&object, object.effect, 0);
    manager.SetVisible(&object, 1);
    const SavedImageObject saved = StoreImageObject(object);
    EXPECT_STREQ(saved.pictureName, "chara.bmp");
    EXPECT_STREQ(saved.secondName, "second.bmp");
    EXPECT_EQ(saved.zoom, 150);
    // The object's index travels under another field name in the record.
    EXPECT_EQ(saved.drawPosition, 3);
    EXPECT_EQ(saved.effectFrame, 1);

    ImageObject back;
    back.surface = std::make_unique<CObjectSurface>(files, anime);
    RestoreImageObject(manager, back, saved);
    EXPECT_EQ(back.surface->GetImageName(), "chara.bmp");
    // The width of 12 comes from the archive's 12x10 picture, so this shows that the picture
    // itself was loaded, not just its name copied.
    EXPECT_EQ(back.surface->GetSurface()->GetWidth(), 12);
    EXPECT_EQ(back.surface->GetImageInfo().secondName, "second.bmp");
    EXPECT_EQ(back.surface->GetZoom(), 150);
    EXPECT_EQ(back.x, 120);
    EXPECT_EQ(back.y, -40);
    EXPECT_EQ(back.index, 3);
    EXPECT_EQ(back.offsetX, 0);
    EXPECT_EQ(back.visible, 1);
    EXPECT_EQ(back.inUse, 1);
    EXPECT_EQ(back.effect.toneAmount, 128);
    EXPECT_EQ(back.effectFrame, 1);
    EXPECT_NE(back.surface->GetFrame(0), nullptr) << "the effect frame is baked again";

    // A record without a picture leaves the object empty.
    ImageObject empty;
    empty.surface = std::make_unique<CObjectSurface>(files, anime);
    // The value-initialised record has no picture name, and restoring it must neither load a
    // picture nor bake an effect frame.
    RestoreImageObject(manager, empty, SavedImageObject{});
    EXPECT_TRUE(empty.surface->GetImageName().empty());
    EXPECT_EQ(empty.effectFrame, 0);
}

TEST(SavedObjects, AZoomViewComesBackWithItsRectangles)
{
    imagetest::Archives archives;
    CFileAccess& files = archives.Open();
    CAnimeManager anime(files);
    CImageObjectManager manager(files, anime);
    ZoomObject view;
    manager.CreateZoom(&view);
    manager.SetZoomDest(view, 5, 6, 7, 8);
    manager.SetZoomSource(view, 1, 2, 300, 200);
    view.visible = 1;
    view.inUse = 1;
    view.effect.negaPosi = 1;
    const SavedZoomView saved = StoreZoomView(view);
    // Rectangles are stored as arrays in the order given to the setters: index 3 of 5, 6, 7, 8 is
    // 8, and index 2 of 1, 2, 300, 200 is 300.
    EXPECT_EQ(saved.dest[3], 8);
    EXPECT_EQ(saved.source[2], 300);

    // This object is not passed to CreateZoom, so the surface found below must have been made by
    // the restore.
    ZoomObject back;
    RestoreZoomView(manager, back, saved);
    EXPECT_NE(back.surface, nullptr);
    EXPECT_EQ(back.dest, (ZoomRect{5, 6, 7, 8}));
    EXPECT_EQ(back.source, (ZoomRect{1, 2, 300, 200}));
    EXPECT_EQ(back.visible, 1);
    EXPECT_EQ(back.inUse, 1);
    EXPECT_EQ(back.effect.negaPosi, 1);
}

} // namespace
