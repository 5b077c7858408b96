// The sample game's event-CG list, read from its dat.arc as the game reads
// it.
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/files/CFileAccess.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleEventCgList, NumbersTheSamplesPictures)
{
    CFileAccess files;
    ASSERT_EQ(files.OpenArchive(kArchiveData, MORIHA2_SAMPLE_DIR "/dat.arc", kDataArchiveKey), 1);
    CEventCgList list;
    ASSERT_EQ(list.Load(files), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find("ev_station_night.bmp"), 0);
    EXPECT_EQ(list.Find("EV_LAST_TRAIN.BMP"), 2);
}

} // namespace
