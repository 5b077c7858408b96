// The pages of thumbnails that the CG gallery and the scene replay share:
// the list, the button layout (1 back, 2 quit, then one tab per page, then
// the twenty thumbnails of the current page), the current page and the
// looks of tabs and thumbnails.
#pragma once

#include "game/screens/extras/ExtraList.h"
#include "game/screens/layout/ScreenLayout.h"

#include <string>

class ThumbnailPages {
public:
    static constexpr int kBackRecord = 1;
    static constexpr int kQuitRecord = 2;
    static constexpr int kFirstTabRecord = 3;
    static constexpr int kRows = ExtraList::kRows;

    // thumbnailPicture: the page's picture name, with %d for page + 1.
    ThumbnailPages(ExtraList::Format format, int layoutCapacity, const char* thumbnailPicture);

    ExtraList& GetList() { return m_list; }
    const ExtraList& GetList() const { return m_list; }
    ScreenLayout& GetLayout() { return m_layout; }
    const ScreenLayout& GetLayout() const { return m_layout; }

    int GetPageCount() const { return m_list.GetPageCount(); }
    int GetFirstThumbnailRecord() const { return kFirstTabRecord + GetPageCount(); }
    // No page is loaded yet.
    void ForgetPage() { m_page = -1; }
    int GetPage() const { return m_page; }
    // Makes p the current page; true when its thumbnail picture has to be
    // loaded (p differs from the current page). Pages outside the list are
    // refused.
    bool SelectPage(int p);
    std::string ThumbnailPictureName(int page) const;

    // The tab of a layout record (-1 for any other record), the row of a
    // thumbnail record (-1 likewise).
    int TabOf(int record) const;
    int RowOf(int record) const;
    const ExtraListEntry& EntryAt(int row) const { return m_list.Entry(m_page, row); }

    // What a click on a record asks for before its entry is looked at: to
    // leave, to quit, a page (when its tab selects another one), or a row.
    struct Click {
        enum Kind { kNothing, kLeave, kQuit, kLoadPage, kRow } kind = kNothing;
        int page = -1;
        int row = -1;
    };
    Click ClickOn(int record);
    // A screen's request for a leave, quit or page click (its kinds named
    // kLeave, kQuit and kLoadPage); the row, or -1 when the click asked for
    // no entry.
    template <class Request>
    int ClickOn(int record, Request& request)
    {
        const Click c = ClickOn(record);
        switch (c.kind) {
        case Click::kLeave:
            request.kind = Request::kLeave;
            break;
        case Click::kQuit:
            request.kind = Request::kQuit;
            break;
        case Click::kLoadPage:
            request.kind = Request::kLoadPage;
            request.page = c.page;
            break;
        case Click::kRow:
            return c.row;
        case Click::kNothing:
            break;
        }
        return -1;
    }

    // Buttons and tabs: the look by hover and held, the current page's tab
    // in its hover look (pressed when hovered and held).
    int LookOf(int record, int hovered, bool held) const;

    struct Thumbnail {
        bool drawn = false;       // "×" slots draw nothing at all
        bool unlocked = false;    // from the thumbnail picture, else the locked picture
        bool darkened = false;    // every one but the hovered one
    };
    static Thumbnail DescribeThumbnail(const ExtraListEntry& entry, bool unlocked, bool hovered);

private:
    ExtraList m_list;
    ScreenLayout m_layout;
    const char* m_thumbnailPicture;
    int m_page = -1;
};
