// What the CG gallery shows and what its clicks ask for: five pages of
// twenty thumbnails from "CGリスト.csv", locked or unlocked by the global
// flags or the seen CGs, and the viewer that steps through an entry's
// pictures and scrolls those larger than the screen. The screen task draws
// and loads as told and carries out the requests answered here.
#pragma once

#include "game/screens/extras/ThumbnailPages.h"

#include <string>

class CVariableTable;
class ICgSeen;

struct CgGalleryRequest {
    enum Kind {
        kNone,
        kLeave,      // back button
        kQuit,       // the quit request
        kLoadPage,   // load the thumbnail picture of page
        kReplay,     // stop system channel 0, start script in game mode 1
        kView,       // show picture in the viewer
    };
    Kind kind = kNone;
    int page = 0;
    std::string script;
    int gameMode = 0;
    std::string picture;
};

class CgGallery {
public:
    static constexpr int kPages = 5;
    static constexpr int kLayoutCapacity = 27;
    static constexpr int kFirstThumbnailRecord = 8;
    static constexpr int kReplayGameMode = 1;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    static constexpr int kScrollStep = 10;

    CgGallery();

    ThumbnailPages& GetPages() { return m_pages; }
    const ThumbnailPages& GetPages() const { return m_pages; }
    // No page loaded, the first row selected, the viewer at its start.
    void Reset();

    int IsUnlocked(int page, int row, CVariableTable& vars, const ICgSeen& seen) const;

    // A click on a layout record of the list.
    CgGalleryRequest OnClick(int record, CVariableTable& vars, const ICgSeen& seen);

    // The viewer's next picture of the selected entry, from the image
    // index on: every name of a "全部" entry, else the seen names only.
    // The index moves past the picture answered; empty when there is none
    // left (the list returns).
    std::string NextImage(const ICgSeen& seen);
    int GetSelectedRow() const { return m_selectedRow; }
    int GetImageIndex() const { return m_imageIndex; }

    // One frame of the viewer without a click: a picture wider or taller
    // than the screen scrolls toward the mouse near its edges.
    void Scroll(int mouseX, int mouseY, int pictureWidth, int pictureHeight);
    void ResetScroll() { m_scrollX = m_scrollY = 0; }
    int GetScrollX() const { return m_scrollX; }
    int GetScrollY() const { return m_scrollY; }

    static const char* ThumbnailPictureFormat();
    static const char* LayoutFileName() { return "system6-1.lib"; }
    static const char* BackgroundName();
    static const char* CommonPictureName();

private:
    ThumbnailPages m_pages;
    int m_selectedRow = 0;
    int m_imageIndex = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
};
