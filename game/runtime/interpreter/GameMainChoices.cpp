// The choices: text choices in up to three rows over a picture, chosen by
// mouse, arrow keys and decide, blinking before their jump, optionally
// timed by a countdown; and mask choices, picked by the colour a full-
// screen hit picture has under the mouse.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "game/runtime/script/CReadState.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace script_args;

namespace {

// The text layer, the window surface and the blit that puts the whole text layer on the screen
// share this size, so the three have to change together.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kMaxRecords = 400;
// Rows are drawn at these heights but hit-tested at kRowHitY: the hit
// rectangles are the ones players of the stored scenarios are used to.
constexpr int kRowY[ChoiceMenu::kRows] = {104, 164, 224};
// The first row matches its drawing, the second lies 4 pixels lower and the third 8: a point at y
// 230 is already on the third row's picture, drawn from 224, but not yet in its hit rectangle,
// which starts at 232.
constexpr int kRowHitY[ChoiceMenu::kRows] = {104, 168, 232};
// Width in pixels taken for two bytes of row text when a row is centred, which is one full-width
// Shift-JIS character.
constexpr int kRowCharWidth = 24;
constexpr int kTakenSize = 24;
// The blink starts at step 1 and jumps on reaching step 5, so it takes four steps, at least 800
// ms.
constexpr std::uint32_t kBlinkStepMs = 200;
constexpr int kBlinkLastStep = 5;
constexpr int kCountdownX = 300;
constexpr int kCountdownY = 275;
constexpr int kCountdownCellW = 200;
constexpr int kCountdownCellH = 150;
constexpr int kCountdownColumns = 5;
// The part of a second left, 0 to 999 ms, gives frames 0 to 33. With five columns that is seven
// rows, so a sheet needs 1000 by 1050 pixels to hold them.
constexpr int kCountdownFrameMs = 30;

// Copies text into a fixed field, cut at a character boundary, zero-filled.
template <std::size_t N> void CopyField(char (&field)[N], std::string_view text)
{
    // One byte is held back so that the field always ends in a zero. The text must not lie in the
    // field itself, which is wiped before the copy.
    const std::string_view cut = sjis::CutAtBoundary(text, N - 1);
    std::memset(field, 0, N);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!cut.empty())
        std::memcpy(field, cut.data(), cut.size());
}

// Bounded by the field's size, so a field filled to its last byte without a zero can be read too.
// The result points into the field and is good just as long as the field is unchanged.
std::string_view FieldText(const char* field, std::size_t size) { return {field, strnlen(field, size)}; }

// Clamps instead of wrapping: 300 becomes 255 and -5 becomes 0, where a bare cast would give 44
// and 251.
std::uint8_t ColorByte(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Makes the surface anew at screen size, with black pixels and an alpha plane of zero, so nothing
// drawn on it earlier survives.
void BlankLayer(CDirectDrawSurface& surface, int format)
{
    surface.Release();
    surface.Create(kScreenWidth, kScreenHeight, CDirectDrawSurface::kCapsSystemMemory, format);
    surface.Fill(0, 0, 0);
    surface.GetAlphaPlane().Fill(0);
}

} // namespace

// Picks the sheet by the whole seconds left and the cell by the rest. With 2500 ms left the
// picture is 2 and the frame 500 / 30 = 16, which is column 1 of row 3, so the cell starts at 200,
// 450.
CountdownCell CountdownCellFor(std::uint32_t remaining)
{
    // Times longer than the pictures cover stay on the last one, which keeps the index valid for
    // the countdown array.
    const int seconds = static_cast<int>(std::min<std::uint32_t>(remaining / 1000, ChoiceState::kCountdownPictures - 1));
    // As the time left falls, the frame number falls with it: within a second the cells run from
    // 33 down to 0.
    const int frame = static_cast<int>(remaining % 1000) / kCountdownFrameMs;
    return {seconds, kCountdownCellW * (frame % kCountdownColumns), kCountdownCellH * (frame / kCountdownColumns)};
}

// The surface stays owned by m_choices; an index out of range gives null.
CDirectDrawSurface* CGameMain::GetCountdownSurface(int index)
{
    if (index < 0 || index >= ChoiceState::kCountdownPictures)
        return nullptr;
    return &m_choices.countdown[index];
}

// Brings text choices, mask choices and a running blink or countdown back to the closed state and
// reloads the row pictures. The countdown sheets are left as they are.
void CGameMain::ResetChoices()
{
    m_choices.menu = ChoiceMenu{};
    m_choices.decided = DecidedChoice{};
    m_choices.timed = TimedChoice{};
    // The hover surfaces are kept beside the mask menu, not in it, so the assignment below would
    // not release them.
    for (int slot = 0; slot < MaskMenu::kSlots; ++slot)
        ClearMaskSlot(slot);
    // Also drops the open flag and the name of the hit picture, which clearing the slots does not
    // touch.
    m_choices.mask = MaskMenu{};
    m_choices.hit.ReleaseDib();
    m_choices.rowPicture.Release();
    m_choices.rowPictureOn.Release();
    if (m_links.loadPicture) {
        m_links.loadPicture("選択肢.bmp", m_choices.rowPicture);
        m_links.loadPicture("選択肢_ON.bmp", m_choices.rowPictureOn);
    }
    BlankLayer(m_choices.textLayer, m_surfaceFormat);
    BlankLayer(m_choices.windowSurface, m_surfaceFormat);
    if (m_formatter)
        m_formatter->ClearMessage(m_choiceWindow.text);
}

void CGameMain::ClearDecidedChoice() { m_choices.decided = DecidedChoice{}; }

// Rows and hit tests.

int CGameMain::RowSlot(int row) const
{
    if (row < 0 || row >= ChoiceMenu::kRows)
        return -1;
    // A row stands for the row-th valid slot, so a menu with gaps between
    // its slots jumps where the row it shows says.
    int seen = 0;
    // With valid slots 0 and 2, row 1 gives slot 2: slot 0 counts as row 0, and slot 1 fails the
    // valid test before the counter is touched.
    for (int slot = 0; slot < ChoiceMenu::kSlots; ++slot)
        if (m_choices.menu.records[slot].valid && seen++ == row)
            return slot;
    return -1;
}

int CGameMain::RowCount() const
{
    int count = 0;
    for (const ChoiceRecord& r : m_choices.menu.records)
        count += r.valid ? 1 : 0;
    // Capped because the callers index the row height tables with it, even when more slots than
    // rows are valid.
    return std::min(count, ChoiceMenu::kRows);
}

int CGameMain::HitTestChoice(int x, int y) const
{
    // Rows are tested with the size of the unlit picture, the lit one as well, so lighting a row
    // does not change its hit rectangle.
    const int w = m_choices.rowPicture.GetWidth();
    const int h = m_choices.rowPicture.GetHeight();
    int hit = -1;
    // The loop does not stop at a hit: if the picture is taller than the 64 pixels between hit
    // rows, the lower row wins where they overlap.
    for (int row = 0; row < RowCount(); ++row)
        if (IsPointInRect(x, y, 0, kRowHitY[row], w, h))
            hit = row;
    return hit;
}

int CGameMain::HitTestMaskChoice(int x, int y) const
{
    // Outside the picture (or without one) the colour is black.
    std::uint8_t rgb[3] = {0, 0, 0};
    if (const std::uint8_t* px = m_choices.hit.PixelAddress(x, y)) {
        // The picture stores its bytes as blue, green, red, so the order is turned round here.
        rgb[0] = px[2];
        rgb[1] = px[1];
        rgb[2] = px[0];
    }
    // The first slot with exactly this colour wins. A cleared slot has colour 0, 0, 0 and so
    // matches black; callers that need a real choice must also look at its label.
    for (int slot = 0; slot < MaskMenu::kSlots; ++slot) {
        const MaskChoiceRecord& r = m_choices.mask.records[slot];
        if (r.red == rgb[0] && r.green == rgb[1] && r.blue == rgb[2])
            return slot;
    }
    return -1;
}

// Takes the -1 of a failed hit test as well and answers it with null, so the result of
// HitTestMaskChoice can be passed straight in.
const MaskChoiceRecord* CGameMain::GetMaskChoice(int slot) const
{
    if (slot < 0 || slot >= MaskMenu::kSlots)
        return nullptr;
    return &m_choices.mask.records[slot];
}

// The frame's step while a menu is open or a choice blinks.

int CGameMain::UpdateChoices(const std::function<void()>& mapRequest)
{
    // The text menu goes before the mask menu, and the blink comes last. The result is 1 while one
    // of them is active and 0 otherwise.
    ChoiceMenu& menu = m_choices.menu;
    if (menu.open) {
        if (!m_windowsHidden) {
            // The pointer is tested again only after it moved; otherwise a resting mouse would
            // undo the row picked with the arrow keys on the next frame.
            if (m_mouseMoved) {
                m_mouseMoved = 0;
                menu.hoveredRow = HitTestChoice(CMouse::GetX(), CMouse::GetY());
            }
            const int rows = RowCount();
            // Key 3 goes up and key 4 down, both wrapping. With three rows, up from row 0 or from
            // no row gives row 2, and down from row 2 or from no row gives row 0.
            if (rows > 0 && m_arrowKey == 3)
                menu.hoveredRow = menu.hoveredRow <= 0 ? rows - 1 : menu.hoveredRow - 1;
            else if (rows > 0 && m_arrowKey == 4)
                menu.hoveredRow = menu.hoveredRow < 0 || menu.hoveredRow >= rows - 1 ? 0 : menu.hoveredRow + 1;
            m_arrowKey = 0;
            // Decided after mouse and arrows were applied, so the row taken is the one this
            // frame's input points at. Without a hovered row the request chooses nothing.
            if (m_request == kRequestDecide && menu.hoveredRow >= 0)
                DecideChoice();
        }
        mapRequest();
        return 1;
    }
    if (m_choices.mask.open) {
        if (m_request == kRequestDecide) {
            const int slot = HitTestMaskChoice(CMouse::GetX(), CMouse::GetY());
            const MaskChoiceRecord* r = GetMaskChoice(slot);
            // A slot without a target (the black of an unused colour) is
            // no choice: the menu stays open.
            if (r && r->label[0]) {
                const std::string_view file = FieldText(r->scriptFile, sizeof r->scriptFile);
                const std::string_view label = FieldText(r->label, sizeof r->label);
                // The menu closes only when the jump succeeded; after a missing label the player
                // can still pick another area.
                if (Jump(file, label))
                    m_choices.mask.open = 0;
                else
                    ScriptError("SltMaskRun", "選択肢 %d の飛び先 %.*s がありません", slot,
                                static_cast<int>(label.size()), label.data());
            }
        }
        mapRequest();
        return 1;
    }
    // The request stays as it is until the blink has ended.
    return m_choices.decided.running ? 1 : 0;
}

// Starts the blink and does not jump yet; StepDecidedChoice does that when the blink ends.
// hoveredRow must be a real row, which UpdateChoices has checked.
void CGameMain::DecideChoice()
{
    m_choices.decided.running = 1;
    // The row is kept, not its slot, and is turned into a slot at the end of the blink, so the
    // records have to stay unchanged until then.
    m_choices.decided.row = m_choices.menu.hoveredRow;
    m_choices.decided.step = 1;
    m_choices.decided.lastStep = Now();
    // UpdateChoices and DrawChoices look at the open flag first, so the blink would not advance
    // while the menu was still open.
    m_choices.menu.open = 0;
    // A decided row wins over the countdown, which must not fire during
    // the blink.
    m_choices.timed = TimedChoice{};
}

void CGameMain::CloseChoiceWindows()
{
    ClearWindow(m_currentWindow);
    // The backlog takes the choice text from this window, so the push has to come before the text
    // is cleared.
    PushBacklog(m_choiceWindow);
    if (m_formatter)
        m_formatter->ClearMessage(m_choiceWindow.text);
    else
        std::memset(static_cast<void*>(&m_choiceWindow.text), 0, sizeof m_choiceWindow.text);
}

// Advances the blink by at most one step per call. A late frame does not catch up on missed steps,
// since the time is measured again from now.
void CGameMain::StepDecidedChoice()
{
    DecidedChoice& d = m_choices.decided;
    const std::uint32_t now = Now();
    if (now - d.lastStep < kBlinkStepMs)
        return;
    ++d.step;
    d.lastStep = now;
    if (d.step < kBlinkLastStep)
        return;
    const int slot = RowSlot(d.row);
    if (slot >= 0) {
        const ChoiceRecord& r = m_choices.menu.records[slot];
        // Marked before the jump, so the choice counts as read even if its label is missing.
        if (m_readState)
            m_readState->MarkChoiceRead(r.id);
        const std::string_view file = FieldText(r.scriptFile, sizeof r.scriptFile);
        const std::string_view label = FieldText(r.label, sizeof r.label);
        // A failed jump is just reported: the windows close and the blink ends either way, and the
        // script keeps its current position.
        if (!Jump(file, label))
            ScriptError("SltRun", "選択肢「%s」の飛び先 %.*s がありません",
                        std::string(FieldText(r.text, sizeof r.text)).c_str(), static_cast<int>(label.size()),
                        label.data());
    }
    CloseChoiceWindows();
    m_choices.timed = TimedChoice{};
    ClearDecidedChoice();
}

// Drawing.

void CGameMain::DrawChoiceRows(CDirectDrawSurface* target, int litRow)
{
    // A litRow of -1 matches no row and leaves them all unlit.
    for (int row = 0; row < RowCount(); ++row) {
        CDirectDrawSurface& picture = row == litRow ? m_choices.rowPictureOn : m_choices.rowPicture;
        if (picture.GetWidth() > 0)
            target->Blt(0, kRowY[row], picture.GetWidth(), picture.GetHeight(), &picture, 0, 0, 2);
    }
    // One blit carries the text of all rows and has to follow the pictures, which would otherwise
    // cover it.
    if (m_choices.textLayer.GetWidth() > 0)
        target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_choices.textLayer, 0, 0, 2);
}

void CGameMain::StepCountdown(CDirectDrawSurface* target)
{
    TimedChoice& timed = m_choices.timed;
    // Read as a signed difference, so a deadline 40 ms in the past gives -40 and then 0, not a
    // huge unsigned time. It also holds when the clock wraps between start and deadline.
    const std::int32_t left = static_cast<std::int32_t>(timed.deadline - Now());
    const std::uint32_t remaining = left > 0 ? static_cast<std::uint32_t>(left) : 0;
    if (remaining == 0) {
        const std::string file(FieldText(timed.fallbackFile, sizeof timed.fallbackFile));
        const std::string label(FieldText(timed.fallbackLabel, sizeof timed.fallbackLabel));
        // Running out jumps at once, without a blink and without marking a choice as read.
        if (Jump(file, label)) {
            m_choices.menu.open = 0;
            CloseChoiceWindows();
        } else {
            // The menu stays for the player; the countdown stops rather
            // than trying again every frame.
            ScriptError("SltRunCD", "時間切れの飛び先 %s がありません", label.c_str());
        }
        timed = TimedChoice{};
        return;
    }
    const CountdownCell cell = CountdownCellFor(remaining);
    CDirectDrawSurface& sheet = m_choices.countdown[cell.picture];
    // A missing sheet only hides the digits; the deadline is still checked above.
    if (sheet.GetWidth() <= 0)
        return;
    target->Blt(kCountdownX, kCountdownY, kCountdownCellW, kCountdownCellH, &sheet, cell.sx, cell.sy,
                sheet.HasAlpha() ? 2 : 0);
}

void CGameMain::DrawChoices(CDirectDrawSurface* target)
{
    // Blink and countdown are stepped from the drawing, so neither can jump while the windows are
    // hidden. The deadline is a fixed time, though, and may have passed when they come back.
    if (!target || m_windowsHidden)
        return;
    if (m_choices.menu.open) {
        if (m_choices.timed.on)
            target->ColorBlend(128, 255, 255, 255);
        DrawChoiceRows(target, m_choices.menu.hoveredRow);
        // May jump and close the menu in the middle of drawing; the rows already drawn stay in
        // this frame.
        if (m_choices.timed.on)
            StepCountdown(target);
        return;
    }
    if (m_choices.decided.running) {
        StepDecidedChoice();
        // The step above may have jumped and cleared the blink, and then there are no rows left to
        // draw.
        if (!m_choices.decided.running)
            return;
        const int step = m_choices.decided.step;
        // The row goes unlit, lit, unlit, lit through steps 1 to 4; at step 5 the jump has been
        // made.
        DrawChoiceRows(target, step == 2 || step == 4 ? m_choices.decided.row : -1);
    }
}

void CGameMain::DrawMaskHover(CDirectDrawSurface* target, int x, int y)
{
    if (!target || !m_choices.mask.open)
        return;
    // The same test as the decision in UpdateChoices, so the highlighted area is the one a click
    // takes.
    const int slot = HitTestMaskChoice(x, y);
    if (slot < 0)
        return;
    CDirectDrawSurface& hover = m_choices.hover[slot];
    if (hover.GetWidth() <= 0)
        return;
    const MaskChoiceRecord& r = m_choices.mask.records[slot];
    target->Blt(r.hoverX, r.hoverY, hover.GetWidth(), hover.GetHeight(), &hover, 0, 0, 2);
}

// Text choice commands.

int CGameMain::ChoiceSlotArg(const char* command, std::string_view text, int count)
{
    // The number may come from a variable. Callers treat -1 as already reported and leave their
    // slots alone.
    const std::int32_t slot = Number(text);
    if (slot >= 0 && slot < count)
        return slot;
    ScriptError(command, "選択肢の番号 %d は 0 から %d の間にします", slot, count - 1);
    return -1;
}

void CGameMain::ClearChoiceSlot(int slot) { std::memset(&m_choices.menu.records[slot], 0, sizeof(ChoiceRecord)); }

int CGameMain::CmdSltAdd(const std::vector<std::string>& a)
{
    const int slot = ChoiceSlotArg("SltAdd", Arg(a, 0), ChoiceMenu::kSlots);
    if (slot < 0)
        return kDone;
    // Reported but still stored: rows are filled with valid slots in order, so this choice shows
    // when enough lower slots are empty.
    if (slot >= ChoiceMenu::kRows)
        ScriptError("SltAdd", "選択肢 %d: 画面に並ぶのは三つまでです", slot);
    // The fourth argument tells the forms apart: slot, label, text without a file, or slot, file,
    // label, text with one. An empty file name makes Jump stay in the current script.
    const bool withFile = !Arg(a, 3).empty();
    ClearChoiceSlot(slot);
    ChoiceRecord& r = m_choices.menu.records[slot];
    r.valid = 1;
    CopyField(r.scriptFile, withFile ? Arg(a, 1) : std::string_view());
    CopyField(r.label, Arg(a, withFile ? 2 : 1));
    CopyField(r.text, Arg(a, withFile ? 3 : 2));
    if (m_readState) {
        // Kept in the record so that StepDecidedChoice marks the same number that is looked up
        // here.
        r.id = m_readState->CountChoices(m_script.scriptName, m_readPos);
        // By the choice's own number, which stays right after a return or
        // a load where the running counter does not.
        r.read = m_readState->IsChoiceRead(r.id);
        m_readState->NextChoice();
    }
    return kDone;
}

int CGameMain::CmdSltDel(const std::vector<std::string>& a)
{
    if (Arg(a, 0).empty()) {
        for (int slot = 0; slot < ChoiceMenu::kSlots; ++slot)
            ClearChoiceSlot(slot);
    } else {
        const int slot = ChoiceSlotArg("SltDel", Arg(a, 0), ChoiceMenu::kSlots);
        if (slot >= 0)
            ClearChoiceSlot(slot);
    }
    // The whole window text goes even if one slot was deleted; ShowChoiceMenu builds it again from
    // the remaining records.
    if (m_formatter)
        m_formatter->ClearMessage(m_choiceWindow.text);
    return kDone;
}

// Writes the choices twice: onto the text layer, which is drawn over the row pictures, and into
// the choice window, whose text goes to the backlog when the menu closes.
int CGameMain::ShowChoiceMenu()
{
    if (m_formatter)
        m_formatter->ClearMessage(m_choiceWindow.text);
    BlankLayer(m_choices.textLayer, m_surfaceFormat);
    const int rows = RowCount();
    if (m_formatter) {
        ApplyWindowFont();
        MessageText& window = m_choiceWindow.text;
        for (int row = 0; row < rows; ++row) {
            const int slot = RowSlot(row);
            const ChoiceRecord& r = m_choices.menu.records[slot];
            const std::string text(FieldText(r.text, sizeof r.text));
            // Ten full-width characters are 20 bytes, so half is 10, the line is 240 pixels wide
            // and x is 280. From 34 characters on the line is wider than the screen and starts at
            // 0.
            const int half = static_cast<int>(text.size()) / 2;
            const int x = std::max(0, (kScreenWidth - half * kRowCharWidth) / 2);
            m_formatter->DrawPlainText(text.c_str(), &m_choices.textLayer, x, kRowY[row] + 2);
            // The markers carry the slot number, not the row, and start and end are set around the
            // append so that they enclose this line.
            m_formatter->SetMarkerStart(window, slot, -1);
            const std::string line = text + "\r";
            if (r.read)
                m_formatter->AppendTextColor(window, line.c_str(), kMaxRecords, kTakenSize, 0, 255, 255);
            else
                m_formatter->AppendText(window, line.c_str(), kMaxRecords);
            m_formatter->SetMarkerEnd(window, slot, -1);
            m_formatter->SetMarkerName(window, slot, text.c_str());
        }
        m_formatter->AppendText(window, "\r", kMaxRecords);
    }
    // With nothing to choose the script goes on; an open menu without rows could not be decided.
    if (rows == 0)
        return kDone;
    if (m_formatter)
        m_formatter->Render(m_choiceWindow.text, &m_choices.windowSurface, 0, 1);
    m_choiceWindow.x = GetCurrentState().x;
    m_choiceWindow.y = GetCurrentState().y;
    m_choices.menu.open = 1;
    // The mouse may already rest on a row, and UpdateChoices tests it only after it moves.
    m_choices.menu.hoveredRow = HitTestChoice(CMouse::GetX(), CMouse::GetY());
    return kChoices;
}

int CGameMain::CmdSltRun(const std::vector<std::string>&) { return ShowChoiceMenu(); }

int CGameMain::RunTimedChoice(const std::vector<std::string>& a, std::uint32_t ms)
{
    const int result = ShowChoiceMenu();
    // No menu was opened, so no countdown may start either.
    if (result != kChoices)
        return result;
    TimedChoice& timed = m_choices.timed;
    timed = TimedChoice{};
    // Two arguments are file and label; a single one is a label in the script running now, whose
    // name is stored with it.
    if (!Arg(a, 1).empty()) {
        CopyField(timed.fallbackFile, Arg(a, 0));
        CopyField(timed.fallbackLabel, Arg(a, 1));
    } else {
        CopyField(timed.fallbackFile, FieldText(m_script.scriptName, sizeof m_script.scriptName));
        CopyField(timed.fallbackLabel, Arg(a, 0));
    }
    timed.on = 1;
    // Taken after the menu was built, so that work does not shorten the player's time.
    timed.deadline = Now() + ms;
    return result;
}

int CGameMain::CmdSltRunCD3(const std::vector<std::string>& a) { return RunTimedChoice(a, 3000); }

int CGameMain::CmdSltRunCD5(const std::vector<std::string>& a) { return RunTimedChoice(a, 5000); }

// Mask choice commands.

void CGameMain::ClearMaskSlot(int slot)
{
    // The surface is not part of the record, so wiping the record would leave the old hover
    // picture in place.
    m_choices.hover[slot].Release();
    std::memset(&m_choices.mask.records[slot], 0, sizeof(MaskChoiceRecord));
}

int CGameMain::CmdSltMaskHitSet(const std::vector<std::string>& a)
{
    MaskMenu& mask = m_choices.mask;
    // The name is wiped first and set again only after a good load, so it names a picture that is
    // really there.
    std::memset(mask.hitPicture, 0, sizeof mask.hitPicture);
    m_choices.hit.ReleaseDib();
    const std::string& name = Arg(a, 0);
    if (m_links.loadDib && m_links.loadDib(name, m_choices.hit) && m_choices.hit.GetWidth() > 0) {
        CopyField(mask.hitPicture, name);
        return kDone;
    }
    // A missing or damaged picture leaves every point black.
    m_choices.hit.ReleaseDib();
    ScriptError("SltMaskHitSet", "当たり判定の絵 %s を読めません", name.c_str());
    return kDone;
}

int CGameMain::CmdSltMaskOverSet(const std::vector<std::string>& a)
{
    const int slot = ChoiceSlotArg("SltMaskOverSet", Arg(a, 0), MaskMenu::kSlots);
    if (slot < 0)
        return kDone;
    MaskChoiceRecord& r = m_choices.mask.records[slot];
    CDirectDrawSurface& hover = m_choices.hover[slot];
    // Only the hover part of the slot is replaced; its target and colour stay.
    hover.Release();
    std::memset(r.hoverPicture, 0, sizeof r.hoverPicture);
    const std::string& name = Arg(a, 1);
    if (m_links.loadPicture && m_links.loadPicture(name, hover) && hover.GetWidth() > 0)
        CopyField(r.hoverPicture, name);
    else
        ScriptError("SltMaskOverSet", "絵 %s を読めません", name.c_str());
    r.hoverX = 0;
    r.hoverY = 0;
    return kDone;
}

int CGameMain::CmdSltMaskDel(const std::vector<std::string>& a)
{
    if (Arg(a, 0).empty()) {
        for (int slot = 0; slot < MaskMenu::kSlots; ++slot)
            ClearMaskSlot(slot);
        return kDone;
    }
    const int slot = ChoiceSlotArg("SltMaskDel", Arg(a, 0), MaskMenu::kSlots);
    if (slot >= 0)
        ClearMaskSlot(slot);
    return kDone;
}

int CGameMain::CmdSltMaskAdd(const std::vector<std::string>& a)
{
    const int slot = ChoiceSlotArg("SltMaskAdd", Arg(a, 0), MaskMenu::kSlots);
    if (slot < 0)
        return kDone;
    // Here the name of argument 1 decides, not the number of arguments: with a script file the
    // colours start at argument 3, otherwise at 2.
    const bool withFile = IsScriptFile(Arg(a, 1));
    const std::size_t colour = withFile ? 3 : 2;
    // This also drops the slot's hover picture, so a script has to give SltMaskOverSet after
    // SltMaskAdd.
    ClearMaskSlot(slot);
    MaskChoiceRecord& r = m_choices.mask.records[slot];
    CopyField(r.scriptFile, withFile ? Arg(a, 1) : std::string_view());
    CopyField(r.label, Arg(a, withFile ? 2 : 1));
    r.red = ColorByte(Number(Arg(a, colour)));
    r.green = ColorByte(Number(Arg(a, colour + 1)));
    r.blue = ColorByte(Number(Arg(a, colour + 2)));
    return kDone;
}

// Loads the hit and hover pictures again from the names in the records, leaving targets and
// colours alone. A name whose picture fails to load is dropped.
void CGameMain::ReloadMaskPictures()
{
    MaskMenu& mask = m_choices.mask;
    m_choices.hit.ReleaseDib();
    // A copy, because the field it comes from is wiped on the next line.
    const std::string hit(FieldText(mask.hitPicture, sizeof mask.hitPicture));
    std::memset(mask.hitPicture, 0, sizeof mask.hitPicture);
    if (!hit.empty()) {
        if (m_links.loadDib && m_links.loadDib(hit, m_choices.hit) && m_choices.hit.GetWidth() > 0)
            CopyField(mask.hitPicture, hit);
        else
            EngineLog().Printf("CGameMain::ReloadMaskPictures 当たり判定の絵 %s を読めません", hit.c_str());
    }
    for (int slot = 0; slot < MaskMenu::kSlots; ++slot) {
        MaskChoiceRecord& r = mask.records[slot];
        CDirectDrawSurface& hover = m_choices.hover[slot];
        hover.Release();
        const std::string name(FieldText(r.hoverPicture, sizeof r.hoverPicture));
        std::memset(r.hoverPicture, 0, sizeof r.hoverPicture);
        if (name.empty())
            continue;
        if (m_links.loadPicture && m_links.loadPicture(name, hover) && hover.GetWidth() > 0)
            CopyField(r.hoverPicture, name);
        else
            EngineLog().Printf("CGameMain::ReloadMaskPictures 絵 %s を読めません", name.c_str());
    }
}

int CGameMain::CmdSltMaskRun(const std::vector<std::string>&)
{
    // Nothing is drawn or loaded here; from now on UpdateChoices and DrawMaskHover act on the mask
    // records.
    m_choices.mask.open = 1;
    return kMaskChoices;
}
