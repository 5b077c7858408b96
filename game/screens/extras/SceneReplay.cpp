/*
 * Checks clicks on the scene thumbnails and answers with the script to replay. The shared
 * thumbnail pages handle leave, quit and page changes, and a row click is then looked up on the
 * current page. No selection is kept here, so each click stands alone.
 */
#include "game/screens/extras/SceneReplay.h"

const char* SceneReplay::ThumbnailPictureFormat() { return "回想サムネイル%d.bmp"; }
const char* SceneReplay::CommonPictureName() { return "共通.bmp"; }
const char* SceneReplay::ReturnToMenuText() { return "メニューに戻る(&M)"; }
const char* SceneReplay::ReturnToTitleText() { return "タイトルに戻る(&T)"; }

SceneReplay::SceneReplay() : m_pages(ExtraList::kSceneFormat, kLayoutCapacity, ThumbnailPictureFormat())
{
    static_assert(ExtraList::kSceneFormat.pages == kPages);
}

int SceneReplay::IsUnlocked(int page, int row, CVariableTable& vars) const
{
    const ExtraListEntry& e = m_pages.GetList().Entry(page, row);
    // An entry set to unlock by seen pictures stays locked here, whatever its names hold.
    return e.unlockMode == ExtraListEntry::kByFlags && e.AnyFlagSet(vars);
}

SceneReplayRequest SceneReplay::OnClick(int record, CVariableTable& vars)
{
    SceneReplayRequest r;
    // Fills r itself for leave, quit and page clicks and returns -1, so r must be returned as it
    // is. With three pages, record 7 is row 1.
    const int row = m_pages.ClickOn(record, r);
    if (row < 0)
        return r;
    const ExtraListEntry& e = m_pages.EntryAt(row);
    // An empty slot is not drawn, and an entry without a script has
    // nothing to replay (the interpreter would start the game over).
    if (e.IsEmptySlot() || e.name.empty() || !IsUnlocked(m_pages.GetPage(), row, vars))
        return r;
    r.kind = SceneReplayRequest::kReplay;
    r.script = e.name;
    r.gameMode = kReplayGameMode;
    return r;
}
