/*
 * Checks how the music room turns clicks on layout records into requests to select, play, start a
 * script or leave, and how it splits a play time into digits. The room remembers the selected
 * track between clicks: the first click on a track selects it and a second one acts on its file,
 * chosen by extension. The caller passes in whether a movie is playing, which holds back
 * everything but selecting.
 */
#include "game/screens/extras/MusicRoom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MusicRoom Room()
{
    // One track for each way a second click can end: sound, movie and script, then an extension
    // with no player, no extension, and an empty name. B.OGG and op2.MPEG show that case does not
    // matter.
    const std::string text = "s,1\r\nh\r\n,a.ogg\r\n,B.OGG\r\n,op.mpg\r\n,op2.MPEG\r\n,run.txt\r\n,x.wav\r\n,noext\r\n,\r\n";
    MusicRoom room;
    room.GetList().Parse(text.data(), text.size());
    return room;
}

constexpr int kTrack = MusicRoom::kFirstTrackRecord;

TEST(MusicRoom, FirstClickSelectsSecondPlays)
{
    MusicRoom room = Room();
    room.Reset();
    EXPECT_EQ(room.GetSelectedTrack(), -1);
    MusicRoomRequest r = room.OnClick(kTrack + 0, false);
    EXPECT_EQ(r.kind, MusicRoomRequest::kSelect);
    EXPECT_EQ(room.GetSelectedTrack(), 0);
    // The pointer is on no record here, so the look comes from the selection alone. Track 1 is not
    // selected and stays at 0 although the button is down.
    EXPECT_EQ(room.LookOf(kTrack + 0, 0, false), 1) << "the selected button stays lit";
    EXPECT_EQ(room.LookOf(kTrack + 0, kTrack + 0, true), 2);
    EXPECT_EQ(room.LookOf(kTrack + 1, 0, true), 0);
    EXPECT_EQ(room.LookOf(kTrack + 1, kTrack + 1, false), 1);
    r = room.OnClick(kTrack + 0, false);
    EXPECT_EQ(r.kind, MusicRoomRequest::kPlaySound);
    EXPECT_EQ(r.channel, MusicRoom::kMusicChannel);
    EXPECT_EQ(r.file, "a.ogg");
    EXPECT_EQ(room.OnClick(kTrack + 1, false).kind, MusicRoomRequest::kSelect) << "another track is only selected";
    EXPECT_EQ(room.GetSelectedTrack(), 1);
}

TEST(MusicRoom, SecondClickByExtension)
{
    struct Row {
        int track;
        MusicRoomRequest::Kind kind;
        std::string file;
        int gameMode;
    };
    // Movie files get their folder put in front, while sounds and scripts keep the bare name, and
    // letter case is passed on unchanged. Track 14 has a button but no line in the list, so it can
    // be selected but not played.
    const Row rows[] = {
        {0, MusicRoomRequest::kPlaySound, "a.ogg", 0},      {1, MusicRoomRequest::kPlaySound, "B.OGG", 0},
        {2, MusicRoomRequest::kPlayMovie, "movie\\op.mpg", 0}, {3, MusicRoomRequest::kPlayMovie, "movie\\op2.MPEG", 0},
        {4, MusicRoomRequest::kStartScript, "run.txt", 3},  {5, MusicRoomRequest::kNone, "", 0},
        {6, MusicRoomRequest::kNone, "", 0},                {7, MusicRoomRequest::kNone, "", 0},
        {14, MusicRoomRequest::kNone, "", 0},
    };
    for (const Row& row : rows) {
        // A new room for each row, so that no earlier selection turns the first click into a
        // second one.
        MusicRoom room = Room();
        room.OnClick(kTrack + row.track, false);
        const MusicRoomRequest r = room.OnClick(kTrack + row.track, false);
        EXPECT_EQ(r.kind, row.kind) << "track " << row.track;
        EXPECT_EQ(r.file, row.file) << "track " << row.track;
        EXPECT_EQ(r.gameMode, row.gameMode) << "track " << row.track;
    }
    MusicRoom room = Room();
    // Back, quit and fifteen track buttons make 17, so tracks 0 to 14 can be clicked.
    EXPECT_EQ(room.GetLayout().GetCapacity(), 17);
    EXPECT_EQ(room.OnClick(kTrack + 15, false).kind, MusicRoomRequest::kNone) << "tracks past 15 have no button";
    EXPECT_EQ(room.OnClick(0, false).kind, MusicRoomRequest::kNone);
    EXPECT_EQ(room.OnClick(MusicRoom::kBackRecord, false).kind, MusicRoomRequest::kLeave);
    EXPECT_EQ(room.OnClick(MusicRoom::kQuitRecord, false).kind, MusicRoomRequest::kQuit);
}

TEST(MusicRoom, WhileAMoviePlaysNothingLeavesOrPlays)
{
    MusicRoom room = Room();
    // Selects track 2 beforehand, so that its click in the loop is a second click that would
    // otherwise play the movie.
    room.OnClick(kTrack + 2, false);
    for (int record : {MusicRoom::kBackRecord, MusicRoom::kQuitRecord, kTrack + 2})
        EXPECT_EQ(room.OnClick(record, true).kind, MusicRoomRequest::kNone) << "record " << record;
    EXPECT_EQ(room.GetSelectedTrack(), 2);
    EXPECT_EQ(room.OnClick(kTrack + 0, true).kind, MusicRoomRequest::kSelect) << "a first click still selects";
    EXPECT_EQ(room.OnClick(kTrack + 0, true).kind, MusicRoomRequest::kNone);
    // The refused click left track 0 selected, so one click is enough here.
    EXPECT_EQ(room.OnClick(kTrack + 0, false).kind, MusicRoomRequest::kPlaySound) << "once the movie is over";
}

TEST(MusicRoom, PlayTimeDigitsStopAt9959)
{
    struct Row {
        std::uint32_t ms;
        int m10, m1, s10, s1;
    };
    // Milliseconds are cut off, not rounded: 185'999 is 185 seconds, shown as 03:05. 5'999'999 is
    // 5999 seconds, or 99:59, and longer times stay there.
    const Row rows[] = {{0, 0, 0, 0, 0},          {999, 0, 0, 0, 0},         {185'000, 0, 3, 0, 5},
                        {185'999, 0, 3, 0, 5},    {5'999'999, 9, 9, 5, 9},   {6'000'000, 9, 9, 5, 9},
                        {0xFFFFFFFFu, 9, 9, 5, 9}};
    for (const Row& r : rows) {
        const auto d = MusicRoom::TimeDigits(r.ms);
        // The third value picks the digit in steps of 16, so a 5 gives 80. The first values leave
        // one digit's width free between minutes and seconds, 400 to 432.
        EXPECT_EQ(d[0], (MusicRoom::Digit{384, 24, r.m10 * 16, 704})) << r.ms;
        EXPECT_EQ(d[1], (MusicRoom::Digit{400, 24, r.m1 * 16, 704})) << r.ms;
        EXPECT_EQ(d[2], (MusicRoom::Digit{432, 24, r.s10 * 16, 704})) << r.ms;
        EXPECT_EQ(d[3], (MusicRoom::Digit{448, 24, r.s1 * 16, 704})) << r.ms;
    }
}

} // namespace
