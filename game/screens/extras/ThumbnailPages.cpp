/*
 * Maps layout record numbers to back, quit, page tabs and thumbnail rows, and keeps the current
 * page. Clicks and looks both rely on the same numbering, where the thumbnails start right after
 * the last tab. The current page starts at -1, and SelectPage must set it before EntryAt can find
 * a real entry.
 */
#include "game/screens/extras/ThumbnailPages.h"

#include <cstdio>

ThumbnailPages::ThumbnailPages(ExtraList::Format format, int layoutCapacity, const char* thumbnailPicture)
    : m_list(format), m_layout(layoutCapacity), m_thumbnailPicture(thumbnailPicture)
{
}

ThumbnailPages::Click ThumbnailPages::ClickOn(int record)
{
    Click c;
    if (record == kBackRecord) {
        c.kind = Click::kLeave;
    } else if (record == kQuitRecord) {
        c.kind = Click::kQuit;
    } else if (const int tab = TabOf(record); tab >= 0) {
        // A click on the current page's tab leaves the kind at kNothing, so its picture is not
        // loaded again.
        if (SelectPage(tab)) {
            c.kind = Click::kLoadPage;
            c.page = tab;
        }
    } else if (const int row = RowOf(record); row >= 0) {
        c.kind = Click::kRow;
        c.row = row;
    }
    return c;
}

bool ThumbnailPages::SelectPage(int p)
{
    // After ForgetPage the current page is -1, so even page 0 counts as a change and gets loaded.
    if (p < 0 || p >= GetPageCount() || p == m_page)
        return false;
    m_page = p;
    return true;
}

std::string ThumbnailPages::ThumbnailPictureName(int page) const
{
    char name[64];
    // Page 0 gives number 1. A name longer than 63 bytes is cut to fit the buffer.
    std::snprintf(name, sizeof name, m_thumbnailPicture, page + 1);
    return name;
}

int ThumbnailPages::TabOf(int record) const
{
    const int tab = record - kFirstTabRecord;
    return tab >= 0 && tab < GetPageCount() ? tab : -1;
}

int ThumbnailPages::RowOf(int record) const
{
    // With five pages the thumbnails start at record 8, so record 10 is row 2.
    const int row = record - GetFirstThumbnailRecord();
    return row >= 0 && row < kRows ? row : -1;
}

int ThumbnailPages::LookOf(int record, int hovered, bool held) const
{
    const bool isHovered = record == hovered && hovered != 0;
    // TabOf answers -1 for a record that is no tab; without the m_page test, that would match a
    // forgotten page and highlight every such button.
    if (m_page >= 0 && TabOf(record) == m_page)
        return isHovered && held ? LayoutRecord::kPressed : LayoutRecord::kHover;
    return ScreenLayout::LookFor(isHovered, held);
}

ThumbnailPages::Thumbnail ThumbnailPages::DescribeThumbnail(const ExtraListEntry& entry, bool unlocked, bool hovered)
{
    Thumbnail t;
    if (entry.IsEmptySlot())
        return t;
    t.drawn = true;
    t.unlocked = unlocked;
    t.darkened = !hovered;
    return t;
}
