/*
 * Decides which gallery thumbnails are unlocked, turns clicks into requests and steps through the
 * viewer's pictures. The shared thumbnail pages see a click first and answer leave, quit and page
 * changes; a row click comes back to be checked against the flags or the seen pictures. An
 * accepted row becomes the selection that NextImage reads on this and later calls.
 */
#include "game/screens/extras/CgGallery.h"

#include "game/screens/extras/ICgSeen.h"

#include <algorithm>

const char* CgGallery::ThumbnailPictureFormat() { return "ＣＧサムネイル%d.bmp"; }
const char* CgGallery::BackgroundName() { return "CGviewer.bmp"; }
const char* CgGallery::CommonPictureName() { return "共通.bmp"; }

CgGallery::CgGallery() : m_pages(ExtraList::kCgFormat, kLayoutCapacity, ThumbnailPictureFormat())
{
    static_assert(ExtraList::kCgFormat.pages == kPages);
}

void CgGallery::Reset()
{
    m_pages.ForgetPage();
    m_selectedRow = 0;
    m_imageIndex = 0;
    ResetScroll();
}

int CgGallery::IsUnlocked(int page, int row, CVariableTable& vars, const ICgSeen& seen) const
{
    const ExtraListEntry& e = m_pages.GetList().Entry(page, row);
    if (e.unlockMode == ExtraListEntry::kByFlags)
        return e.AnyFlagSet(vars);
    const bool all = e.NeedsAll();
    // Stops at the first name that settles the answer: one unseen picture locks a "全部" entry, one
    // seen picture unlocks any other.
    for (const std::string& n : e.names) {
        if (n.empty())
            break;
        const bool s = seen.IsCgSeen(n) != 0;
        if (all && !s)
            return 0;
        if (!all && s)
            return 1;
    }
    // Every one of a "全部" entry's pictures has been seen (none is none).
    return all;
}

CgGalleryRequest CgGallery::OnClick(int record, CVariableTable& vars, const ICgSeen& seen)
{
    CgGalleryRequest r;
    const int row = m_pages.ClickOn(record, r);
    if (row < 0)
        return r;
    const ExtraListEntry& e = m_pages.EntryAt(row);
    // An empty slot is not drawn, so it is not there to be clicked either.
    if (e.IsEmptySlot() || !IsUnlocked(m_pages.GetPage(), row, vars, seen))
        return r;
    m_selectedRow = row;
    if (e.unlockMode == ExtraListEntry::kByFlags) {
        if (!e.name.empty()) {
            r.kind = CgGalleryRequest::kReplay;
            r.script = e.name;
            r.gameMode = kReplayGameMode;
        }
        return r;
    }
    m_imageIndex = 0;
    // NextImage works from the row and index just stored, so both must be set before this call. A
    // "全部" entry without names yields an empty picture and the request stays kNone.
    r.picture = NextImage(seen);
    if (!r.picture.empty())
        r.kind = CgGalleryRequest::kView;
    return r;
}

std::string CgGallery::NextImage(const ICgSeen& seen)
{
    const ExtraListEntry& e = m_pages.EntryAt(m_selectedRow);
    int i = std::max(m_imageIndex, 0);
    if (!e.NeedsAll()) {
        // The bound is tested before the name is read, because an entry with all twenty names
        // filled has no empty one to stop at.
        while (i < ExtraListEntry::kNames && !e.names[static_cast<std::size_t>(i)].empty() &&
               !seen.IsCgSeen(e.names[static_cast<std::size_t>(i)]))
            ++i;
    }
    // Past the twentieth name there is nothing more to show.
    if (i >= ExtraListEntry::kNames || e.names[static_cast<std::size_t>(i)].empty()) {
        // Keeping the end position makes further calls answer empty until a click or Reset puts
        // the index back to 0.
        m_imageIndex = i;
        return {};
    }
    m_imageIndex = i + 1;
    return e.names[static_cast<std::size_t>(i)];
}

void CgGallery::Scroll(int mouseX, int mouseY, int pictureWidth, int pictureHeight)
{
    if (pictureWidth > kScreenWidth) {
        if (mouseX < 300)
            m_scrollX -= kScrollStep;
        else if (mouseX > 500)
            m_scrollX += kScrollStep;
        // A picture 1000 wide scrolls from 0 to 200. The width test above keeps the upper bound
        // positive, as std::clamp needs bounds in order.
        m_scrollX = std::clamp(m_scrollX, 0, pictureWidth - kScreenWidth);
    }
    if (pictureHeight > kScreenHeight) {
        if (mouseY < 200)
            m_scrollY -= kScrollStep;
        else if (mouseY > 400)
            m_scrollY += kScrollStep;
        m_scrollY = std::clamp(m_scrollY, 0, pictureHeight - kScreenHeight);
    }
}
