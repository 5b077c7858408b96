// What the music room shows and what its clicks ask for: fifteen track
// buttons over "サウンドリスト.csv" (a first click selects, a second plays:
// music on system channel 1, a movie, or a script) and the play time as
// four digits. The screen task draws as told and carries out the requests.
#pragma once

#include "game/screens/extras/SoundList.h"
#include "game/screens/layout/ScreenLayout.h"

#include <array>
#include <cstdint>
#include <string>

struct MusicRoomRequest {
    enum Kind {
        kNone,
        kLeave,       // back button
        kQuit,        // the quit request
        kSelect,      // track selected, nothing played
        kPlaySound,   // stop channel at once, play file on it once, no fade
        kPlayMovie,   // stop the music channel at once, apply the volumes, play the movie file
        kStartScript, // stop channels 0 and the music channel at once, start file in game mode 3
    };
    Kind kind = kNone;
    int track = -1;
    int channel = 0;
    std::string file;
    int gameMode = 0;
};

class MusicRoom {
public:
    static constexpr int kLayoutCapacity = 17;
    static constexpr int kBackRecord = 1;
    static constexpr int kQuitRecord = 2;
    static constexpr int kFirstTrackRecord = 3;
    static constexpr int kButtons = 15;
    static constexpr int kTitleChannel = 0;
    static constexpr int kMusicChannel = 1;
    static constexpr int kScriptGameMode = 3;

    SoundList& GetList() { return m_list; }
    const SoundList& GetList() const { return m_list; }
    ScreenLayout& GetLayout() { return m_layout; }
    const ScreenLayout& GetLayout() const { return m_layout; }

    void Reset() { m_selected = -1; }
    int GetSelectedTrack() const { return m_selected; }

    // A click on a layout record. While a movie plays, back, quit and the
    // second click of a track do nothing (a first click still selects).
    MusicRoomRequest OnClick(int record, bool moviePlaying);
    // The selected track's button in its hover look (pressed when hovered
    // and held), every other by hover and held.
    int LookOf(int record, int hovered, bool held) const;

    struct Digit {
        int x, y;             // on the screen
        int sourceX, sourceY; // in the track picture's digit strip
        friend bool operator==(const Digit&, const Digit&) = default;
    };
    static constexpr int kDigitWidth = 16;
    static constexpr int kDigitHeight = 32;
    // The play time mm:ss of a channel position in milliseconds; past
    // 99:59 it stays there.
    static std::array<Digit, 4> TimeDigits(std::uint32_t positionMs);

    static const char* MoviePrefix() { return "movie\\"; }
    static const char* LayoutFileName() { return "system6-3.lib"; }
    static const char* BackgroundName() { return "BGMplayer_BG.bmp"; }
    static const char* TrackPictureName();
    static const char* CommonPictureName();

private:
    SoundList m_list;
    ScreenLayout m_layout{kLayoutCapacity};
    int m_selected = -1;
};
