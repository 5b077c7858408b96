/*
 * Shows one page of save slots and carries out a save or load once the dialog says yes. Opening
 * checks the remembered page and slot, loads the pictures and builds the page. Drawing then finds
 * the slot under the pointer and passes a click to ClickSlot, which only records a pending action
 * and raises the question. A later Update reads the answer and acts on m_page and m_hoveredSlot,
 * so both must stay unchanged while the dialog is open.
 */
#include "game/screens/saveload/CSaveLoad.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "game/runtime/data/GameUtil.h"

#include <cstring>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint8_t kDarken = 128;

bool Inside(int x, int y, const LayoutRecord::LookRect& r)
{
    return IsPointInRect(x, y, r.x, r.y, r.w, r.h) != 0;
}

} // namespace

CSaveLoad::CSaveLoad() : CMenuScreen("CSaveLoad", "CSaveLoad::【セーブロード】")
{
    SetPhase(0, &CSaveLoad::Update);
}

CSaveLoad::~CSaveLoad() = default;

// Numbers run on across the pages without leading zeros: page 2, slot 5 gives 2 * 20 + 5, so
// "save45.sav".
std::string CSaveLoad::SlotFileName(int page, int slot)
{
    return "save" + std::to_string(page * kSlots + slot) + ".sav";
}

// Without a loader the layout is parsed from no data. The result is 1 either way, so it does not
// tell whether a layout was read.
int CSaveLoad::LoadLayout(const char* name)
{
    if (m_links.loadLayout)
        m_links.loadLayout(m_layout, name);
    else
        m_layout.Parse(nullptr, 0);
    return 1;
}

int CSaveLoad::Open(int mode, CBaseTask* owner, Callback callback)
{
    // Tested before m_mode is written, so a second call cannot turn a running save screen into a
    // load screen.
    if (Running())
        return 1;
    m_mode = mode;
    return CMenuScreen::Open(owner, std::move(callback));
}

void CSaveLoad::LoadResources()
{
    int page = 0, slot = -1;
    if (m_links.lastSlot)
        m_links.lastSlot(page, slot);
    // The settings file is outside input: a page or slot outside the 100
    // slots would name save files the screen has no slot for.
    if (page < 0 || page >= kPages) {
        EngineLog().Printf("CSaveLoad::Open 最後のページ %d は範囲外なので 0 にします", page);
        page = 0;
    }
    // Here -1 is a valid value meaning no numbered slot, so the range starts one lower than for
    // the page: 19 is kept, 20 becomes -1.
    if (slot < -1 || slot >= kSlots) {
        EngineLog().Printf("CSaveLoad::Open 最後のスロット %d は範囲外なので -1 にします", slot);
        slot = -1;
    }
    m_page = page;
    m_hoveredSlot = slot;
    m_pending = kPendingNone;
    m_chosenName.clear();
    LoadLayout(kLayoutFile);
    m_hoveredButton = 0;
    if (m_links.loadPicture) {
        m_links.loadPicture(kCommonPicture, m_common);
        m_links.loadPicture(m_mode == kSave ? kSaveBackground : kLoadBackground, m_background);
    }
    // Must follow the loading of m_common, because empty slots are painted from that picture.
    RefreshPage(m_page);
}

// m_chosenName is left alone, so the choice can still be read after the pictures are gone; the
// next LoadResources clears it.
void CSaveLoad::ReleaseResources()
{
    m_background.Release();
    m_common.Release();
    for (int k = 0; k < kSlots; ++k) {
        m_thumbnails[static_cast<std::size_t>(k)].Release();
        m_infoLines[static_cast<std::size_t>(k)].Release();
        m_filled[static_cast<std::size_t>(k)] = false;
    }
}

int CSaveLoad::GetChosenFile(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    std::memset(buffer, 0, size);
    if (m_chosenName.empty())
        return 0;
    // A name as long as the buffer is refused too, since the closing zero needs a byte:
    // "save45.sav" has 10 characters and needs a size of 11. The memset above supplies that zero.
    if (m_chosenName.size() >= size) {
        EngineLog().Printf("CSaveLoad::GetChosenFile %s は %zu バイトに入りません", m_chosenName.c_str(), size);
        return 0;
    }
    std::memcpy(buffer, m_chosenName.data(), m_chosenName.size());
    return 1;
}

std::string CSaveLoad::GetChosenFile() const { return m_chosenName; }

bool CSaveLoad::IsSlotFilled(int slot) const
{
    return slot >= 0 && slot < kSlots && m_filled[static_cast<std::size_t>(slot)];
}

int CSaveLoad::SurfaceFormat() const
{
    // The slot surfaces take the back buffer's pixel format; 8888 stands in when there is no back
    // buffer.
    const CDirectDrawSurface* back = Services().back;
    return back ? back->GetPixelFormat() : 8888;
}

void CSaveLoad::RefreshPage(int page)
{
    const int format = SurfaceFormat();
    for (int k = 0; k < kSlots; ++k) {
        CDirectDrawSurface& thumb = m_thumbnails[static_cast<std::size_t>(k)];
        CDirectDrawSurface& info = m_infoLines[static_cast<std::size_t>(k)];
        thumb.Release();
        info.Release();
        thumb.Create(kThumbWidth, kThumbSurfaceHeight, CDirectDrawSurface::kCapsSystemMemory, format);
        info.Create(kInfoWidth, kInfoHeight, CDirectDrawSurface::kCapsSystemMemory, format);
        info.Fill(0, 0, 0);
        info.GetAlphaPlane().Fill(0);
        const std::string name = SlotFileName(page, k);
        // A file that opens but whose picture or date cannot be read is
        // damaged: it shows as an empty slot and cannot be loaded.
        bool filled = m_links.saveExists && m_links.saveExists(name) == 1 && m_links.loadThumbnail &&
                      m_links.loadThumbnail(name, &thumb, 0, 0, kThumbWidth, kThumbHeight) == 1 &&
                      m_links.drawDate && m_links.drawDate(name, &info, 0, 0) == 1;
        // The tests above stop at the first failure, and a link that is not set counts as one. The
        // thumbnail may already be drawn when the date fails, so both surfaces are wiped before
        // the empty-slot picture goes on.
        if (!filled) {
            thumb.Fill(0, 0, 0);
            thumb.Blt(0, 0, kThumbWidth, kThumbHeight, &m_common, 0, 0, 1);
            info.Fill(0, 0, 0);
            info.GetAlphaPlane().Fill(0);
        }
        m_filled[static_cast<std::size_t>(k)] = filled;
    }
}

void CSaveLoad::AnswerDialog()
{
    // The dialog keeps its last answer, so after a YES this runs every
    // frame; with nothing pending it only follows the page and the slot.
    // The dialog closes in its own drawing phase, after this screen's, so
    // the slot hovered here is still the slot that was clicked.
    if (DialogOpen() || !m_links.dialogAnswer || m_links.dialogAnswer() != kYes)
        return;
    // With page 1 and slot 3 this is "save23.sav"; with no slot it is the quick save file.
    const std::string name = m_hoveredSlot == -1 ? std::string(kQuickSaveFile) : SlotFileName(m_page, m_hoveredSlot);
    if (m_links.setLastSlot)
        m_links.setLastSlot(m_page, m_hoveredSlot);
    // The same YES ends in two ways: from play the game is loaded here, otherwise only the name is
    // kept for the opener to fetch.
    if (m_pending == kPendingLoad) {
        m_state = kLeave;
        if (OpenedFromPlay()) {
            if (m_links.loadGame)
                m_links.loadGame(name);
        } else {
            m_chosenName = name;
        }
    } else if (m_pending == kPendingSave) {
        if (m_links.saveGame && m_links.saveGame(name) != 1)
            EngineLog().Printf("CSaveLoad::Update %s に保存できませんでした", name.c_str());
        // Reads the page again even after a failed save, so the slots show what the files now
        // hold.
        RefreshPage(m_page);
    }
    // Without this the dialog's kept YES would save or load again on the next frame.
    m_pending = kPendingNone;
}

void CSaveLoad::Update()
{
    AnswerDialog();
    m_hoveredButton = m_layout.HitTest(CMouse::GetX(), CMouse::GetY(), DialogOpen());
}

bool CSaveLoad::Pointed(int record) const
{
    const LayoutRecord& r = m_layout[record];
    return !r.IsEmpty() && Inside(CMouse::GetX(), CMouse::GetY(), r.looks[LayoutRecord::kNormal]);
}

void CSaveLoad::ClickButton()
{
    if (m_hoveredButton == kCloseButton) {
        m_state = kLeave;
    } else if (m_hoveredButton == kQuitButton) {
        if (m_links.requestQuit)
            m_links.requestQuit();
    } else if (m_hoveredButton >= kFirstTab && m_hoveredButton < kFirstTab + kPages) {
        // Tab records map straight to pages: record 5 gives 5 - 3, page 2.
        m_page = m_hoveredButton - kFirstTab;
        RefreshPage(m_page);
    }
}

void CSaveLoad::DrawScreen(CDirectDrawSurface* target)
{
    if (!target)
        return;
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    for (int b = kCloseButton; b <= kQuitButton; ++b)
        m_layout.DrawButton(target, &m_common, b, ScreenLayout::LookFor(m_hoveredButton == b, m_held != 0));
    for (int t = kFirstTab; t < kFirstTab + kPages; ++t) {
        const bool hovered = m_hoveredButton == t;
        int look = ScreenLayout::LookFor(hovered, m_held != 0);
        // The tab of the current page looks hovered even at rest, and pressed only while the
        // pointer is on it with the button held.
        if (t - kFirstTab == m_page)
            look = hovered && m_held ? LayoutRecord::kPressed : LayoutRecord::kHover;
        m_layout.DrawButton(target, &m_common, t, look);
    }
    // Taken before the slots are drawn, so a click on a tab already shows the new page's slots in
    // this frame.
    if (m_click)
        ClickButton();
    DrawSlots(target);
    // Cleared only after both the buttons and the slots have had their chance at the click.
    m_click = 0;
}

void CSaveLoad::DrawSlots(CDirectDrawSurface* target)
{
    // Read once for the whole pass, because ClickSlot can open the dialog inside the loop. While
    // it is open, the lit slot stays frozen and the pointer is ignored.
    const bool dialog = DialogOpen();
    if (!dialog)
        m_hoveredSlot = -1;
    for (int k = 0; k < kSlots; ++k) {
        const LayoutRecord::LookRect& r = m_layout[kFirstSlot + k].looks[LayoutRecord::kNormal];
        target->Blt(r.x, r.y, kThumbWidth, kThumbHeight, &m_thumbnails[static_cast<std::size_t>(k)], 0, 0, 1);
        const bool lit = dialog ? k == m_hoveredSlot : Pointed(kFirstSlot + k);
        if (!lit) {
            target->ColorBlendRect(r.x, r.y, kThumbWidth, kThumbHeight, kDarken, 0, 0, 0);
            continue;
        }
        if (!dialog)
            m_hoveredSlot = k;
        target->Blt(kInfoX, kInfoY, kInfoWidth, kInfoHeight, &m_infoLines[static_cast<std::size_t>(k)], 0, 0, 2);
        if (!dialog && m_click)
            ClickSlot(k);
    }
}

void CSaveLoad::ClickSlot(int slot)
{
    const std::string name = SlotFileName(m_page, slot);
    if (m_mode == kSave) {
        // Asks for the file, not m_filled: a damaged save looks like an empty slot but still
        // exists, so overwriting it needs the question.
        if (m_links.saveExists && m_links.saveExists(name) == 1) {
            if (m_links.showDialog)
                m_links.showDialog(kOverwriteQuestion);
        } else if (m_links.setDialogAnswer) {
            // A free slot needs no question; setting YES directly lets AnswerDialog save on its
            // next run.
            m_links.setDialogAnswer(kYes);
        }
        m_pending = kPendingSave;
        return;
    }
    // m_filled dates from the last RefreshPage, so the file's existence is checked again before a
    // load is offered.
    if (IsSlotFilled(slot) && m_links.saveExists && m_links.saveExists(name) == 1) {
        if (m_links.showDialog)
            m_links.showDialog(kLoadQuestion);
        m_pending = kPendingLoad;
    }
}
