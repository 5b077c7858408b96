/*
 * Loads a bar of buttons from a text definition, draws it and turns clicks into named actions for
 * the host. OnMessage only records presses and releases; Update picks the pressed button and, on a
 * release over it, runs its command. Process then moves a dragged button, draws the bar and ages
 * the press and release marks, so Update has to see a mark before Process does. Buttons refer to
 * pictures and parents by index, so the order of both lists must stay as loaded.
 */
#include "game/presentation/button/CSystemButtonManager.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "game/presentation/button/CSystemButtonHost.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/text/ShiftJis.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kPictureEnd = "□画像定義終了";
constexpr std::string_view kButtonEnd = "□定義終了";
constexpr std::string_view kOn = "○";
constexpr std::string_view kRoot = "絶対";
constexpr std::string_view kHidden = "非表示";
constexpr std::string_view kNoPicture = "×";
constexpr std::string_view kAuto = "オート";
constexpr std::string_view kSkip = "スキップ";
constexpr std::string_view kBacklog = "バックログ";
constexpr int kLinesBeforePictures = 2;
constexpr int kLinesAfterPictures = 9;
constexpr int kCgViewMode = 1;

// Compares only the start, so text after a marker on the same line does no harm.
bool StartsWith(std::string_view text, std::string_view marker)
{
    return text.size() >= marker.size() && text.compare(0, marker.size(), marker) == 0;
}

// The definition's lines, each read no further than the text.
std::vector<std::string> Lines(const char* text, std::size_t size)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    std::string line;
    while (pos < size) {
        const std::size_t step = CTextParser::GetLine(text + pos, size - pos, line);
        lines.push_back(line);
        // A step of 0 would leave pos where it is and the loop would never end.
        if (step == 0)
            break;
        pos += step;
    }
    return lines;
}

std::string Field(const std::string& line, int n)
{
    std::string out;
    CTextParser::GetField(line, out, ",", n);
    return out;
}

// Positions and sizes far beyond any screen are damage; held in a range
// where a child's position plus its parent's, or a drag, cannot overflow.
constexpr int kCoordinateLimit = 32767;

int Coordinate(long long v) { return static_cast<int>(std::clamp<long long>(v, -kCoordinateLimit, kCoordinateLimit)); }

int FieldInt(const std::string& line, int n)
{
    int out = 0;
    CTextParser::GetFieldInt(line, out, ",", n);
    return out;
}

} // namespace

CSystemButtonManager::CSystemButtonManager(CFileAccess& files, CSystemButtonHost& host) : m_files(files), m_host(host)
{
    SetNames("CSystemButtonManager", "CSystemButtonManager::【システムボタンを管理】");
    SetPhase(0, &CSystemButtonManager::Update);
    SetPhase(1, &CSystemButtonManager::Process);
}

CSystemButtonManager::~CSystemButtonManager() { Free(); }

int CSystemButtonManager::LoadDefinition(const char* text, std::size_t size)
{
    // The old set goes first, so a definition refused below leaves the bar empty, not half
    // replaced.
    Free();
    m_command.clear();
    m_pressed = -1;
    if (!text || size == 0)
        return 0;
    const std::vector<std::string> lines = Lines(text, size);

    // Counting pass: both terminators must be there before anything is kept.
    std::size_t i = kLinesBeforePictures;
    std::size_t pictureLines = 0;
    while (i < lines.size() && !StartsWith(lines[i], kPictureEnd)) {
        ++pictureLines;
        ++i;
    }
    if (i >= lines.size()) {
        EngineLog().Printf("CSystemButtonManager::LoadDefinition the picture list has no end");
        return 0;
    }
    const std::size_t firstBlock = i + 1 + kLinesAfterPictures;
    std::size_t blocks = 0;
    // A block is six lines: a header, then its look lines. The end marker counts only where a
    // header would stand. Finding it there also proves that every line of the blocks before it
    // exists, so the button pass can index them without further checks.
    for (i = firstBlock; i < lines.size() && !StartsWith(lines[i], kButtonEnd); i += 6)
        ++blocks;
    if (i >= lines.size()) {
        EngineLog().Printf("CSystemButtonManager::LoadDefinition the button list has no end");
        return 0;
    }

    // Picture pass.
    for (std::size_t p = 0; p < pictureLines; ++p) {
        // Every picture line adds a surface, even one that names no picture, so that the picture
        // numbers in the look lines keep matching positions in this list.
        auto surface = std::make_unique<CDirectDrawSurface>();
        const std::string name = Field(lines[kLinesBeforePictures + p], 1);
        if (!name.empty() && !StartsWith(name, kNoPicture))
            m_files.LoadSurface(name, surface.get());
        m_pictures.push_back(std::move(surface));
    }

    // Button pass.
    m_buttons.resize(blocks);
    m_groupCount = 0;
    m_groups.fill(0);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t at = firstBlock + b * 6;
        const std::string& header = lines[at];
        Button& button = m_buttons[b];
        button.clickable = StartsWith(Field(header, 1), kOn) ? 1 : 0;
        button.name = std::string(sjis::CutAtBoundary(Field(header, 2), kMaxName));
        button.draggable = StartsWith(Field(header, 3), kOn) ? 1 : 0;
        button.visible = StartsWith(Field(header, 5), kHidden) ? 0 : 1;
        for (int look = 0; look < kLooks; ++look) {
            const std::string& line = lines[at + 1 + static_cast<std::size_t>(look)];
            LookRect& r = button.looks[static_cast<std::size_t>(look)];
            // Kept unchecked, because GetPicture answers null for a number outside the list.
            r.picture = FieldInt(line, 1);
            r.x = Coordinate(FieldInt(line, 2));
            r.y = Coordinate(FieldInt(line, 3));
            r.sourceX = Coordinate(FieldInt(line, 4));
            r.sourceY = Coordinate(FieldInt(line, 5));
            r.width = Coordinate(FieldInt(line, 6));
            r.height = Coordinate(FieldInt(line, 7));
        }
        const std::string parent = Field(header, 4);
        if (!StartsWith(parent, kRoot)) {
            const int index = CTextParser::ParseInt(parent);
            // Checked against the full count, so a parent may stand later in the list. A button
            // may not be its own parent.
            if (index >= 0 && static_cast<std::size_t>(index) < blocks && static_cast<std::size_t>(index) != b) {
                button.parent = index;
                continue;
            }
            // Placed on no button that exists: it stands on its own, but
            // takes no group slot.
            EngineLog().Printf("CSystemButtonManager::LoadDefinition button %zu names parent %s", b, parent.c_str());
            button.parent = -1;
            continue;
        }
        button.parent = -1;
        // Groups are numbered in the order their roots appear: roots at buttons 0 and 4 become
        // groups 0 and 1. A root beyond the limit is still drawn and clicked, but SetGroupVisible
        // cannot reach it.
        if (m_groupCount < kMaxGroups)
            m_groups[static_cast<std::size_t>(m_groupCount++)] = static_cast<std::int32_t>(b);
        else
            EngineLog().Printf("CSystemButtonManager::LoadDefinition button %zu is a root past the tenth", b);
    }
    return 1;
}

void CSystemButtonManager::Start(CDirectDrawSurface* target)
{
    // Borrowed, not owned: the surface has to outlive its use by Process, which does nothing while
    // this is null.
    m_target = target;
    CBaseTask::Start(kPriority);
}

int CSystemButtonManager::End()
{
    CBaseTask::End();
    Free();
    return 1;
}

void CSystemButtonManager::Free()
{
    m_pictures.clear();
    m_buttons.clear();
    m_groupCount = 0;
    m_groups.fill(0);
    m_pressed = -1;
}

CDirectDrawSurface* CSystemButtonManager::GetPicture(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_pictures.size())
        return nullptr;
    CDirectDrawSurface* s = m_pictures[static_cast<std::size_t>(i)].get();
    // A surface without width holds no picture, so callers get null and skip the drawing.
    return s && s->GetWidth() > 0 ? s : nullptr;
}

const CSystemButtonManager::Button* CSystemButtonManager::GetButton(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_buttons.size())
        return nullptr;
    return &m_buttons[static_cast<std::size_t>(index)];
}

// True for the button at kHiddenButton and its direct children; Draw and HitTest both leave these
// out.
bool CSystemButtonManager::UnderHiddenButton(int index) const
{
    const Button* b = GetButton(index);
    return index == kHiddenButton || (b && b->parent == kHiddenButton);
}

// With a parent, the parent's flag alone decides and the button's own is not read. This is how
// SetGroupVisible shows or hides a whole group by changing only its root.
bool CSystemButtonManager::IsShown(int index) const
{
    const Button* b = GetButton(index);
    if (!b)
        return false;
    const Button* parent = GetButton(b->parent);
    return parent ? parent->visible != 0 : b->visible != 0;
}

// Adds the parent's position for the same look: a child at (10, 5) under a parent at (100, 50)
// lands at (110, 55). Only one level is followed, so a grandparent adds nothing. A bad index or
// look gives (0, 0).
void CSystemButtonManager::GetButtonPos(POINT* out, int index, int look) const
{
    if (!out)
        return;
    *out = POINT{};
    const Button* b = GetButton(index);
    if (!b || look < 0 || look >= kLooks)
        return;
    const LookRect& r = b->looks[static_cast<std::size_t>(look)];
    out->x = r.x;
    out->y = r.y;
    if (const Button* parent = GetButton(b->parent)) {
        out->x += parent->looks[static_cast<std::size_t>(look)].x;
        out->y += parent->looks[static_cast<std::size_t>(look)].y;
    }
}

int CSystemButtonManager::HitTest(int x, int y) const
{
    // Walks backwards because Draw paints in ascending order: where buttons overlap, the one
    // painted last is hit first.
    for (int i = GetButtonCount() - 1; i >= 0; --i) {
        const Button& b = m_buttons[static_cast<std::size_t>(i)];
        if (UnderHiddenButton(i) || !IsShown(i) || !b.clickable)
            continue;
        POINT p;
        GetButtonPos(&p, i, kNormal);
        // The area does not depend on the look being drawn, so it cannot shift under the pointer
        // when the look changes.
        if (IsPointInRect(x, y, p.x, p.y, b.looks[0].width, b.looks[0].height))
            return i;
    }
    return -1;
}

// Answers -1 while a yes/no question runs, which turns off hover looks, the overlay and new
// presses together.
int CSystemButtonManager::GetHoverButton()
{
    if (m_host.IsYesNoRunning())
        return -1;
    return HitTest(CMouse::GetX(), CMouse::GetY());
}

void CSystemButtonManager::SetGroupVisible(int group, int flag)
{
    if (group < 0 || group >= m_groupCount)
        return;
    // The cast only reuses the const lookup; the button belongs to this non-const object, so
    // writing to it is allowed.
    if (Button* root = const_cast<Button*>(GetButton(m_groups[static_cast<std::size_t>(group)])))
        root->visible = flag;
}

int CSystemButtonManager::IsGroupVisible(int group) const
{
    if (group < 0 || group >= m_groupCount)
        return 0;
    const Button* root = GetButton(m_groups[static_cast<std::size_t>(group)]);
    return root ? root->visible : 0;
}

void CSystemButtonManager::SetCommand(int index)
{
    // An index with no button leaves the waiting command as it was.
    if (const Button* b = GetButton(index))
        m_command = b->name;
}

void CSystemButtonManager::GetCommand(char* out, std::size_t size) const
{
    if (!out || size == 0)
        return;
    // One byte is kept for the terminator, and the cut falls on a character boundary so no half
    // pair is copied.
    const std::string_view cut = sjis::CutAtBoundary(m_command, size - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = '\0';
}

void CSystemButtonManager::SetSceneText(std::string title, std::string date)
{
    m_sceneTitle = std::string(sjis::CutAtBoundary(title, kMaxName));
    m_dateText = std::string(sjis::CutAtBoundary(date, kMaxName));
}

// Later tests override earlier ones, so disabled wins over lit, and lit over hover. The result
// affects drawing only: HitTest looks at clickable, not at this look.
int CSystemButtonManager::LookOf(int index, int hover)
{
    const Button& b = m_buttons[static_cast<std::size_t>(index)];
    int look = kDisabled;
    if (b.clickable) {
        look = kNormal;
        // The pressed look needs the pointer still on the pressed button; moving off it brings
        // back the normal look.
        if (index == hover)
            look = index == m_pressed && (m_left == kPressedNow || m_left == kHeld) ? kPressed : kHover;
    }
    if (b.name == kAuto) {
        if (m_autoLit)
            look = kPressed;
        if (m_host.IsChoiceOpen())
            look = kDisabled;
    } else if (b.name == kSkip) {
        if (m_skipLit)
            look = kPressed;
        // With the page unread and GetSkipUnread at 0, the button shows as disabled even while
        // m_skipLit is set.
        if ((!m_host.IsCurrentPageRead() && m_host.GetSkipUnread() == 0) || m_host.IsChoiceOpen())
            look = kDisabled;
    } else if (b.name == kBacklog) {
        if (m_host.GetHistoryPageCount() < 1)
            look = kDisabled;
    }
    return look;
}

void CSystemButtonManager::Draw(CDirectDrawSurface* target)
{
    if (!target)
        return;
    const int hover = GetHoverButton();
    for (int i = 0; i < GetButtonCount(); ++i) {
        // The kOverlayOnlyButton entry is skipped here but can still be hovered, and then its
        // overlay is drawn below.
        if (UnderHiddenButton(i) || !IsShown(i) || i == kOverlayOnlyButton)
            continue;
        const LookRect& r = m_buttons[static_cast<std::size_t>(i)].looks[static_cast<std::size_t>(LookOf(i, hover))];
        CDirectDrawSurface* picture = GetPicture(r.picture);
        if (!picture)
            continue;
        POINT p;
        // Every look is drawn at the normal look's position; only size and source come from the
        // chosen look.
        GetButtonPos(&p, i, kNormal);
        target->Blt(p.x, p.y, r.width, r.height, picture, r.sourceX, r.sourceY, 2);
    }
    // Drawn after the loop so that no other button covers the overlay.
    const Button* hovered = GetButton(hover);
    if (hovered && hovered->clickable) {
        const LookRect& r = hovered->looks[kHoverOverlay];
        if (CDirectDrawSurface* picture = GetPicture(r.picture)) {
            POINT p;
            GetButtonPos(&p, hover, kHoverOverlay);
            target->Blt(p.x, p.y, r.width, r.height, picture, r.sourceX, r.sourceY, 2);
        }
    }
}

void CSystemButtonManager::Update()
{
    if (m_host.IsMoviePlaying())
        return;
    if (m_left == kPressedNow) {
        // Needed for the Return key, whose message sets m_left but picks no button. The position
        // saved next is where a drag starts.
        m_pressed = GetHoverButton();
        m_lastX = CMouse::GetX();
        m_lastY = CMouse::GetY();
    } else if (m_left == kReleased) {
        // A release over no button, or over another than the pressed one,
        // runs nothing.
        if (m_pressed >= 0 && GetHoverButton() == m_pressed) {
            // A command still waiting from an earlier SetCommand is cancelled by this release, and
            // the pressed button's own is not taken.
            if (!m_command.empty())
                m_command.clear();
            else if (!m_host.IsYesNoRunning())
                SetCommand(m_pressed);
        }
        m_pressed = -1;
    }
    if (!m_command.empty()) {
        // Moved out and cleared before the call, so a command that the action sets through this
        // object survives for the next pass.
        const std::string command = std::move(m_command);
        m_command.clear();
        m_host.RunAction(command);
    }
}

void CSystemButtonManager::Process()
{
    if (m_host.IsMoviePlaying() || m_host.GetGameMode() == kCgViewMode || !m_target)
        return;
    // The bound is checked again because m_pressed is only an index into a list that can be
    // reloaded.
    if (m_left == kHeld && m_pressed >= 0 && static_cast<std::size_t>(m_pressed) < m_buttons.size()) {
        Button& b = m_buttons[static_cast<std::size_t>(m_pressed)];
        if (b.draggable) {
            const int x = CMouse::GetX(), y = CMouse::GetY();
            for (int look = kNormal; look <= kDisabled; ++look) {
                LookRect& r = b.looks[static_cast<std::size_t>(look)];
                // Adds only the movement since the last pass: with x at 40, m_lastX at 100 and the
                // mouse at 107, x becomes 47. The sum is made in long long and then clamped.
                r.x = Coordinate(static_cast<long long>(r.x) + x - m_lastX);
                r.y = Coordinate(static_cast<long long>(r.y) + y - m_lastY);
            }
            // Without this the next pass would add the same movement again.
            m_lastX = x;
            m_lastY = y;
        }
    }
    Draw(m_target);
    // A press becomes held and a release becomes up, so each counts as new for one full pass. The
    // early return above leaves the marks unaged.
    if (m_left == kReleased)
        m_left = kUp;
    else if (m_left == kPressedNow)
        m_left = kHeld;
    if (m_right == kReleased)
        m_right = kUp;
    else if (m_right == kPressedNow)
        m_right = kHeld;
}

LRESULT CSystemButtonManager::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
        // Return acts as the left button at the pointer's position, but the key message still goes
        // on to the base class.
        if (wParam == VK_RETURN)
            m_left = kPressedNow;
        break;
    case WM_KEYUP:
        if (wParam == VK_RETURN)
            m_left = kReleased;
        break;
    case WM_LBUTTONDOWN: {
        const int hover = GetHoverButton();
        // Set at once, not left to Update, so a click whose release arrives before the next Update
        // still has its button.
        m_pressed = hover;
        m_left = kPressedNow;
        // A press on a button is claimed with 1; elsewhere it goes on to the base class.
        if (hover >= 0)
            return 1;
        break;
    }
    case WM_LBUTTONUP:
        m_left = kReleased;
        // Claimed wherever the pointer is now, since the press began on a button; Update decides
        // whether the release runs it.
        if (m_pressed >= 0)
            return 1;
        break;
    case WM_RBUTTONDOWN:
        m_right = kPressedNow;
        break;
    case WM_RBUTTONUP:
        m_right = kReleased;
        break;
    default:
        break;
    }
    return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
}
