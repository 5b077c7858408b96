// The sample game's save and load screen: every button of its layout lies
// on the screen with its looks inside the common picture, the slots hold a
// thumbnail each without covering one another or the date line.
#include "engine/graphics/CDIB.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/screens/layout/ScreenLayout.h"
#include "game/screens/saveload/CSaveLoad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a from 0
// to 10 and x = 10, the test 10 < 10 fails.
bool Overlap(const LayoutRecord::LookRect& a, int x, int y, int w, int h)
{
    return a.x < x + w && x < a.x + a.w && a.y < y + h && y < a.y + a.h;
}

TEST(SampleSaveLoad, LayoutAndPicturesFitTheScreen)
{
    CFileAccess files;
    // Reports are dropped here; failures show through the asserted return values.
    files.SetReportSink([](std::string_view, std::string_view) {});
    const std::string dir = MORIHA2_SAMPLE_DIR;
    ASSERT_EQ(files.OpenArchive(kArchivePicture, dir + "/gra.arc", kDataArchiveKey), 1);
    ASSERT_EQ(files.OpenArchive(kArchiveSystem, dir + "/system.arc", kSystemArchiveKey), 1);
    // Load gives no result to check here; a record it left empty stops the test at the IsEmpty
    // assertion below.
    ScreenLayout layout(CSaveLoad::kCapacity);
    layout.Load(files, CSaveLoad::kLayoutFile);
    CDIB common;
    ASSERT_EQ(files.LoadDib(CSaveLoad::kCommonPicture, &common), 1);
    for (const char* name : {CSaveLoad::kSaveBackground, CSaveLoad::kLoadBackground}) {
        CDIB background;
        ASSERT_EQ(files.LoadDib(name, &background), 1) << name;
        EXPECT_EQ(background.GetWidth(), 800) << name;
        EXPECT_EQ(background.GetHeight(), 600) << name;
    }
    for (int k = 1; k <= CSaveLoad::kCapacity; ++k) {
        const LayoutRecord& r = layout[k];
        ASSERT_FALSE(r.IsEmpty()) << "record " << k;
        // Each look has to fit twice: where it is drawn on the screen, and where it is cut from
        // the common picture.
        for (const LayoutRecord::LookRect& l : r.looks) {
            EXPECT_LE(l.x + l.w, 800) << "record " << k;
            EXPECT_LE(l.y + l.h, 600) << "record " << k;
            EXPECT_LE(l.sourceX + l.w, common.GetWidth()) << "record " << k;
            EXPECT_LE(l.sourceY + l.h, common.GetHeight()) << "record " << k;
        }
        // The normal look stands for the whole button in the overlap checks.
        const LayoutRecord::LookRect& n = r.looks[LayoutRecord::kNormal];
        EXPECT_FALSE(Overlap(n, CSaveLoad::kInfoX, CSaveLoad::kInfoY, CSaveLoad::kInfoWidth, CSaveLoad::kInfoHeight))
            << "record " << k << " covers the date line";
        // The records before the first slot have no thumbnail size to keep.
        if (k < CSaveLoad::kFirstSlot)
            continue;
        EXPECT_EQ(n.w, CSaveLoad::kThumbWidth) << "slot record " << k;
        EXPECT_EQ(n.h, CSaveLoad::kThumbHeight) << "slot record " << k;
        // Comparing only with earlier slots tests each pair once.
        for (int j = CSaveLoad::kFirstSlot; j < k; ++j) {
            const LayoutRecord::LookRect& o = layout[j].looks[LayoutRecord::kNormal];
            EXPECT_FALSE(Overlap(n, o.x, o.y, o.w, o.h)) << "slots " << j << " and " << k;
        }
    }
}

} // namespace
