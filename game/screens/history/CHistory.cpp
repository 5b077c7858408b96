/*
 * Shows the message backlog as a scrolling list with voice buttons and a scroll bar. LoadResources
 * fixes the page count and starts at the newest page; Refresh then renders the pages from
 * m_position downwards into an off-screen surface and records each one's rectangle and voices in
 * m_entries. DrawFrame draws from those records and also handles clicks on the arrows and voice
 * buttons, while Interact handles the thumb and OnMessage the wheel. Every scroll goes through
 * ShowPosition, which keeps the position, the rendered pages and the entries in step.
 */
#include "game/screens/history/CHistory.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/interpreter/MessageState.h"
#include "game/screens/layout/ScreenMouse.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// The list: pages from y 40 down, text at x 106, the voice button left of it.
constexpr int kListTop = 40;
constexpr int kTextX = 106;
constexpr int kEntryWidth = 700;
constexpr int kEntryPadding = 50;
constexpr int kVoiceButtonX = 82, kVoiceButtonDy = 8, kVoiceButtonSize = 20;

// The scroll bar, from the parts picture.
constexpr int kTrackX = 760, kTrackY = 14, kTrackSourceW = 24, kTrackSourceH = 568;
constexpr int kArrowX = 762, kArrowW = 20;
constexpr int kUpY = 16, kUpH = 14;
constexpr int kDownY = 562, kDownHitH = 14, kDownDrawH = 18;
// The thumb's top travels from y 34 to 534, so its lower edge stops at 560, just above the down
// arrow at 562.
constexpr int kThumbX = 763, kThumbW = 18, kThumbH = 26, kThumbTop = 34, kThumbRange = 500;
constexpr int kThumbTrackH = 524;

bool Hit(int x, int y, int left, int top, int w, int h) { return IsPointInRect(x, y, left, top, w, h) != 0; }

} // namespace

CHistory::CHistory() : CMenuScreen("CHistory", "CHistory::【履歴】")
{
    SetPhase(1, &CHistory::Update);
}

CHistory::~CHistory() = default;

// Turns a list position, 0 being the oldest page, into a ring index. Until the ring is full, the
// two are the same.
int CHistory::RingEntry(int count, int writeIndex, int position)
{
    // Once full, the ring's oldest page is the one after the newest.
    if (count < kFullCount)
        return position;
    // With writeIndex at kRingSize - 1, position 0 wraps to index 0. The second addition and
    // modulo keep the result from going negative if writeIndex is negative.
    return ((writeIndex + position + 1) % kRingSize + kRingSize) % kRingSize;
}

// Without a backlog link the count is 0, and Open then refuses.
int CHistory::GetPageCount() const { return m_links.backlogCount ? m_links.backlogCount() : 0; }

int CHistory::Open(CBaseTask* owner, Callback callback)
{
    if (GetPageCount() < 1) {
        EngineLog().Printf("CHistory::Open 履歴がないので開きません");
        return 0;
    }
    return CMenuScreen::Open(owner, std::move(callback));
}

// RenderPage fills the entries from the front and clears the rest, so the first one without a
// width ends the list.
int CHistory::GetEntryCount() const
{
    int n = 0;
    while (n < kEntries && m_entries[n].w > 0)
        ++n;
    return n;
}

void CHistory::LoadResources()
{
    m_dragging = 0;
    m_count = std::clamp(GetPageCount(), 0, kFullCount);
    // The newest page is at the top of the list when the screen opens.
    m_position = m_count - 1;
    for (Entry& e : m_entries)
        e = Entry{};

    CDirectDrawSurface* back = Services().back;
    const int format = back ? back->GetPixelFormat() : 8888;
    m_parts.Release();
    if (!m_links.loadPicture || !m_links.loadPicture(kPartsPicture, m_parts))
        EngineLog().Printf("CHistory::Open %s を読めません", kPartsPicture);

    m_background.Release();
    m_background.Create(kScreenWidth, kScreenHeight, CDirectDrawSurface::kCapsSystemMemory, format);
    if (back)
        m_background.Blt(0, 0, kScreenWidth, kScreenHeight, back, 0, 0, 0);
    if (m_links.drawPictures)
        m_links.drawPictures(&m_background);
    // Blended last, so that it covers both the copied screen and the pictures drawn over it.
    m_background.ColorBlend(128, 0, 0, 0);

    m_pages.Release();
    m_pages.Create(kScreenWidth, kScreenHeight, CDirectDrawSurface::kCapsSystemMemory, format);
}

void CHistory::ReleaseResources()
{
    m_background.Release();
    m_parts.Release();
    m_pages.Release();
}

void CHistory::Update()
{
    if (m_state == kEnter)
        Refresh();
    // Stops the same channels that DrawFrame plays the voices on, so none goes on after the screen
    // is left.
    if (m_state == kLeave && m_links.stopChannel)
        for (int i = 0; i < kVoices; ++i)
            m_links.stopChannel(kFirstVoiceChannel + i);
    Step();
}

void CHistory::Refresh()
{
    // Colour and alpha are both cleared, or text from the former position would remain between the
    // new lines.
    m_pages.Fill(0, 0, 0);
    m_pages.GetAlphaPlane().Fill(0);
    RenderPage(&m_pages);
}

void CHistory::RenderPage(CDirectDrawSurface* target)
{
    for (Entry& e : m_entries)
        e = Entry{};
    // m_position may equal m_count, one past the newest page; the list is then empty.
    if (m_position >= m_count || !m_links.backlogPage)
        return;
    const int writeIndex = m_links.backlogWriteIndex ? m_links.backlogWriteIndex() : 0;
    int y = kListTop;
    int p = m_position;
    int ring = RingEntry(m_count, writeIndex, p);
    // At most the 20 records there are, whatever the pages' heights.
    for (Entry& entry : m_entries) {
        const MessageState* page = m_links.backlogPage(ring);
        if (!page)
            break;
        if (m_links.renderPage)
            m_links.renderPage(page->text, target, kTextX, y);
        entry.x = kTextX;
        entry.y = y;
        bool voiced = false;
        for (int slot = 0; slot < kVoices; ++slot) {
            const char* name = m_links.backlogVoice ? m_links.backlogVoice(ring, slot) : nullptr;
            if (!name)
                continue;
            // The ring's names are fields of 32 bytes: never read past one.
            const std::size_t length = strnlen(name, kVoiceNameSize - 1);
            std::memcpy(entry.voices[slot], name, length);
            entry.voices[slot][length] = '\0';
            voiced = voiced || length > 0;
        }
        // A voiceX of 0 means no button, so it is set only when at least one slot has a name.
        if (voiced) {
            entry.voiceX = kVoiceButtonX;
            entry.voiceY = y + kVoiceButtonDy;
        }
        // Two lines of 24 give 50 + 48 = 98, so a page at y 40 puts the next one at 138.
        int h = kEntryPadding;
        for (std::int32_t lineHeight : page->text.lineHeights)
            h += lineHeight;
        entry.w = kEntryWidth;
        entry.h = h;
        y += h;
        // The page that reaches past the screen's bottom is the last one.
        if (y > kScreenHeight)
            break;
        ring = (ring + 1) % kRingSize;
        if (++p >= m_count)
            break;
    }
}

void CHistory::MousePosition(int& x, int& y) const
{
    // With a question open nothing lights up.
    if (DialogOpen()) {
        x = y = 0;
        return;
    }
    ScreenMouse::Read(m_links.mousePosition, x, y);
}

void CHistory::Scroll(int step) { ShowPosition(m_position + step); }

void CHistory::ShowPosition(int position)
{
    // A held thumb asks for its position every frame: the pages are
    // rendered again only when it changes.
    position = std::clamp(position, 0, m_count);
    // Comparing after the clamp means that scrolling up at position 0 renders nothing again.
    if (position == m_position)
        return;
    m_position = position;
    Refresh();
}

// Divides by m_count, so callers must first make sure that it is not 0. With 5 pages, position 4
// gives 4 * 500 / 5 + 34 = 434.
int CHistory::ThumbY() const { return m_position * kThumbRange / m_count + kThumbTop; }

void CHistory::DrawFrame(CDirectDrawSurface* target)
{
    if (!target)
        return;
    int mx = 0, my = 0;
    MousePosition(mx, my);
    const bool click = m_click != 0;
    const bool held = m_held != 0;

    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    target->Blt(kTrackX, kTrackY, kTrackSourceW, kTrackSourceH, &m_parts, 0, 0, 0);

    const bool onUp = Hit(mx, my, kArrowX, kUpY, kArrowW, kUpH);
    target->Blt(kArrowX, kUpY, kArrowW, kUpH, &m_parts, onUp && held ? 48 : 24, 48, 0);
    // Scrolling rebuilds the entries at once, so the thumb and the list drawn further down already
    // show the new position in this frame.
    if (onUp && click)
        Scroll(-1);

    const bool onDown = Hit(mx, my, kArrowX, kDownY, kArrowW, kDownHitH);
    target->Blt(kArrowX, kDownY, kArrowW, kDownDrawH, &m_parts, onDown && held ? 48 : 24, 24, 0);
    if (onDown && click)
        Scroll(1);

    if (m_count > 0)
        target->Blt(kThumbX, ThumbY(), kThumbW, kThumbH, &m_parts, 24, 64, 0);

    for (const Entry& e : m_entries) {
        if (e.w <= 0)
            continue;
        if (e.voiceX != 0) {
            const bool on = Hit(mx, my, e.voiceX, e.voiceY, kVoiceButtonSize, kVoiceButtonSize);
            target->Blt(e.voiceX, e.voiceY, kVoiceButtonSize, kVoiceButtonSize, &m_parts, on && held ? 48 : 24, 0,
                        0);
            if (on && click && m_links.playSound)
                for (int slot = 0; slot < kVoices; ++slot)
                    if (e.voices[slot][0] != '\0')
                        m_links.playSound(kFirstVoiceChannel + slot, e.voices[slot]);
        }
        // The page surface is as large as the screen, so source and destination corners are the
        // same.
        target->Blt(e.x, e.y, e.w, e.h, &m_pages, e.x, e.y, 2);
    }

    if (click)
        m_dragging = 0;
    m_click = 0;
}

// Moves the list while the button is held on the thumb or its track. Once the thumb is grabbed,
// m_dragging keeps it following the mouse even outside the track.
void CHistory::Interact()
{
    if (m_count < 1 || DialogOpen())
        return;
    int mx = 0, my = 0;
    MousePosition(mx, my);
    const bool held = m_held != 0;
    if (held && Hit(mx, my, kThumbX, ThumbY(), kThumbW, kThumbH))
        m_dragging = 1;
    if (!(held && Hit(mx, my, kThumbX, kThumbTop, kThumbW, kThumbTrackH)) && !m_dragging)
        return;
    // Half a step is added so that the nearest position wins. With 5 pages a step is 100: y 384
    // gives v 400 and position 4, y 383 gives 399 and position 3.
    const int v = std::clamp(my + (kThumbRange / m_count) / 2 - kThumbTop, 0, kThumbRange);
    ShowPosition(m_count * v / kThumbRange);
}

LRESULT CHistory::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONUP:
        // Letting go of the button ends a drag, whatever else is open.
        m_dragging = 0;
        break;
    case WM_MOUSEWHEEL:
        if (!DialogOpen()) {
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            if (delta < 0) {
                // With 5 pages, the first notch down from the newest goes from 4 to 5, the empty
                // end of the list; the next one leaves the screen.
                if (m_count > m_position)
                    Scroll(1);
                else
                    m_state = kLeave;
            } else if (delta > 0) {
                Scroll(-1);
            }
        }
        break;
    default:
        break;
    }
    // The base class gets every message too, including those handled above.
    return CMenuScreen::OnMessage(hwnd, msg, wParam, lParam);
}
