// What the scene replay shows and what its clicks ask for: three pages of
// twenty thumbnails from "回想リスト.csv", each unlocked by its global
// flags; an unlocked one asks for its script to be replayed. The screen
// task draws and loads as told and carries out the requests.
#pragma once

#include "game/screens/extras/ThumbnailPages.h"

#include <string>

class CVariableTable;

struct SceneReplayRequest {
    enum Kind {
        kNone,
        kLeave,    // back button
        kQuit,     // the quit request
        kLoadPage, // load the thumbnail picture of page
        kReplay,   // stop system channel 0, start script in game mode 2
    };
    Kind kind = kNone;
    int page = 0;
    std::string script;
    int gameMode = 0;
};

class SceneReplay {
public:
    static constexpr int kPages = 3;
    static constexpr int kLayoutCapacity = 25;
    static constexpr int kFirstThumbnailRecord = 6;
    static constexpr int kReplayGameMode = 2;

    SceneReplay();

    ThumbnailPages& GetPages() { return m_pages; }
    const ThumbnailPages& GetPages() const { return m_pages; }

    int IsUnlocked(int page, int row, CVariableTable& vars) const;
    // A click on a layout record of the list.
    SceneReplayRequest OnClick(int record, CVariableTable& vars);

    static const char* ThumbnailPictureFormat();
    static const char* LayoutFileName() { return "system6-2.lib"; }
    static const char* BackgroundName() { return "SceneReplay_BG.bmp"; }
    static const char* CommonPictureName();
    // The window menu's return item during a replay and after it.
    static const char* ReturnToMenuText();
    static const char* ReturnToTitleText();

private:
    ThumbnailPages m_pages;
};
