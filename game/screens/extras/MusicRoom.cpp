/*
 * Turns clicks on the music room's buttons into requests and works out button looks and the time
 * display. The first click on a track only moves the selection; a click on the selected track
 * picks the request by the file's extension. Nothing is played here: the caller gets the channel,
 * file and game mode to act on.
 */
#include "game/screens/extras/MusicRoom.h"

#include "game/runtime/data/GameUtil.h"

const char* MusicRoom::TrackPictureName() { return "BGMボタン.bmp"; }
const char* MusicRoom::CommonPictureName() { return "共通.bmp"; }

MusicRoomRequest MusicRoom::OnClick(int record, bool moviePlaying)
{
    MusicRoomRequest r;
    // While a movie plays, leaving would bring the title up under it.
    if (moviePlaying && (record == kBackRecord || record == kQuitRecord))
        return r;
    if (record == kBackRecord) {
        r.kind = MusicRoomRequest::kLeave;
        return r;
    }
    if (record == kQuitRecord) {
        r.kind = MusicRoomRequest::kQuit;
        return r;
    }
    // Records 3 to 17 become tracks 0 to 14, so list entries from 15 on have no button.
    const int k = record - kFirstTrackRecord;
    if (k < 0 || k >= kButtons)
        return r;
    r.track = k;
    // The selection changes even while a movie plays, so this test comes before the movie check
    // below.
    if (k != m_selected) {
        m_selected = k;
        r.kind = MusicRoomRequest::kSelect;
        return r;
    }
    const std::string& name = m_list.Track(k);
    if (moviePlaying)
        return r;
    // A name with none of these extensions leaves the kind at kNone, although the track is already
    // filled in.
    if (IsFileExt(name, "ogg")) {
        r.kind = MusicRoomRequest::kPlaySound;
        r.channel = kMusicChannel;
        r.file = name;
    } else if (IsFileExt(name, "mpeg") || IsFileExt(name, "mpg")) {
        r.kind = MusicRoomRequest::kPlayMovie;
        r.channel = kMusicChannel;
        r.file = MoviePrefix() + name;
    } else if (IsFileExt(name, "txt")) {
        r.kind = MusicRoomRequest::kStartScript;
        r.channel = kMusicChannel;
        r.file = name;
        r.gameMode = kScriptGameMode;
    }
    return r;
}

int MusicRoom::LookOf(int record, int hovered, bool held) const
{
    // A hovered value of 0 means no record is hovered, so it must not match a record numbered 0.
    const bool isHovered = record == hovered && hovered != 0;
    if (m_selected >= 0 && record == kFirstTrackRecord + m_selected)
        return isHovered && held ? LayoutRecord::kPressed : LayoutRecord::kHover;
    return ScreenLayout::LookFor(isHovered, held);
}

std::array<MusicRoom::Digit, 4> MusicRoom::TimeDigits(std::uint32_t positionMs)
{
    const std::uint32_t t = positionMs / 1000;
    std::uint32_t m = t / 60;
    std::uint32_t s = t % 60;
    // Two digits of minutes are all the strip has room for.
    if (m > 99) {
        m = 99;
        s = 59;
    }
    constexpr int kStripY = 704;
    constexpr int kY = 24;
    // 125000 ms is 125 s, or 02:05: the digits 0, 2, 0, 5 take their pictures from strip offsets
    // 0, 32, 0 and 80.
    const std::uint32_t digits[4] = {m / 10, m % 10, s / 10, s % 10};
    constexpr int kX[4] = {384, 400, 432, 448};
    std::array<Digit, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = {kX[i], kY, static_cast<int>(digits[i]) * kDigitWidth, kStripY};
    return out;
}
