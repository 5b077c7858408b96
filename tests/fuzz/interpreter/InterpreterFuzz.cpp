// Plays arbitrary bytes as main.txt for a few frames: every command with
// every argument, jumps into a fixed second file, clicks and decides in
// between. Nothing may crash, overrun or hang, and the interpreter's
// indexes must stay in their ranges.
#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/message/CDrawMessage.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/support/TestTaskHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Six frames of 500 ms each move the clock 3000 ms in all.
constexpr int kFrames = 6;

using Host = testsupport::TestTaskHost;

// a spans the whole 32-bit range and b only 0 to 10, so a script can reach both the integer limits
// and a narrow variable's bounds.
const char kVariables[] = "type,name,value,min,max\r\n"
                          "NUM,a,0,-2147483648,2147483647\r\n"
                          "NUM,b,0,0,10\r\n"
                          "NUM,g_auto_id,-1,-1,100\r\n"
                          "STR,s,\r\n";
// The labels give fuzzed jumps real targets in a second file, and the returns lead back out of it.
const char kSub[] = "[s1]sub<KW>[s2]<Return>[s3]<JumpR s2>x<Return>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cap on size keeps each input quick to run.
    if (size > 4096)
        return 0;
    // Function statics are built once and live on through later inputs, unlike the game, variables
    // and read state below, which are new each time.
    static platform::FakeGlyphSource glyphs;
    static CTextRenderer renderer;
    static CTextFormatter formatter(&renderer);
    static CDirectDrawSurface target;
    // No archive is open: every picture is missing, as a damaged
    // installation's would be.
    static CFileAccess files;
    static CAnimeManager anime(files);
    static CImageObjectManager images(files, anime);
    static CTransitionSet transitions;
    // The initializer runs once, after the statics above it are constructed, which it needs
    // because it uses files, renderer, glyphs and target.
    static bool ready = [] {
        files.SetReportSink([](std::string_view, std::string_view) {});
        renderer.Init(&glyphs);
        target.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        return true;
    }();
    (void)ready;

    const std::string script(reinterpret_cast<const char*>(data), size);
    // Returns 1 with out filled, or 0 with out untouched for any other name. It holds script by
    // reference, so script must outlive the game that is given this reader.
    auto reader = [&script](const std::string& name, std::string& out) {
        if (CScriptText::IsEqual(name, "main.txt"))
            out = script;
        else if (CScriptText::IsEqual(name, "sub.txt"))
            out = kSub;
        else
            return 0;
        return 1;
    };
    // The start is 4096 ms short of the 32-bit limit. The clock itself stays below it, but a time
    // set further ahead than what remains wraps round.
    platform::ManualClock clock(0xFFFFF000u);
    platform::ScopedClock scoped(clock);
    Host host;
    CVariableTable vars;
    vars.LoadText(kVariables);
    CReadState readState;
    readState.Build({"main.txt", "sub.txt"}, reader);

    // The weather the script may start, with whatever numbers it gives.
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    // Declared after the objects whose addresses it is given, so it is destroyed before them;
    // display, which refers to the game, goes earlier still.
    auto game = std::make_unique<CGameMain>();
    game->SetMediaTasks(nullptr, &rain, &snow, &leaf);
    game->SetVariables(&vars);
    game->SetReadState(&readState);
    game->SetFormatter(&formatter);
    game->SetScriptReader(reader);
    game->SetTarget(&target);
    game->SetPictureServices({&files, &anime, &images, &transitions});
    CDrawMessage display(*game);
    if (!game->StartScript("main.txt"))
        return 0;
    display.Start(&target);
    // The rate is 0 to 10 from the first byte, which is also the script's first character and the
    // first frame's pick.
    game->GetSettings()[SettingsBlock::kTextRate] = size > 0 ? data[0] % 11 : 8;
    for (int frame = 0; frame < kFrames; ++frame) {
        host.tasks.BeginFrame();
        host.tasks.Run(0);
        host.tasks.Run(1);
        host.tasks.EndFrame();
        clock.Advance(500);
        // The script's own bytes choose the input, starting over when it is shorter than six. For
        // example '<' is 0x3C, with bits 4, 8 and 16 set: a right button release and VK_UP, but no
        // decide and no left click.
        const uint8_t pick = size > 0 ? data[frame % size] : 0;
        if (pick & 1)
            game->Decide(0);
        if (pick & 2)
            host.receivers.Dispatch(nullptr, WM_LBUTTONDOWN, 0, 0);
        if (pick & 4)
            host.receivers.Dispatch(nullptr, WM_RBUTTONUP, 0, 0);
        if (pick & 8)
            host.receivers.Dispatch(nullptr, WM_KEYDOWN, (pick & 16) ? VK_UP : VK_DOWN, 0);
        // The checks come after the frame's input, so they also cover what a click or key changed.
        // Counts may equal their maximum, while indexes must stay below it.
        const int w = game->GetCurrentWindow();
        const MessageText& t = game->GetCurrentState().text;
        if (w < 0 || w >= CGameMain::kWindowCount || t.count < 0 || t.count > MessageText::kMaxChars ||
            game->GetBacklogCount() > CGameMain::kBacklogMaxCount ||
            game->GetScriptState().returns.depth > ScriptReturnStack::kMaxDepth)
            __builtin_trap();
        PictureLayer& layer = game->GetPictures();
        if (layer.Count() > PictureLayer::kMaxImages || layer.zooms.size() > PictureLayer::kMaxZooms)
            __builtin_trap();
        // Each object's index must name an entry of the current list, also after images were added
        // or removed.
        for (const ImageObject& o : layer.images)
            if (o.index < 0 || o.index >= layer.Count())
                __builtin_trap();
        const ChoiceState& choices = game->GetChoiceState();
        // Rows are checked only while the menu is open or a decision is running. A hovered row of
        // -1 is allowed, but a decided row must have a slot.
        if ((choices.menu.open && (choices.menu.hoveredRow < -1 || choices.menu.hoveredRow >= game->RowCount())) ||
            (choices.decided.running && game->RowSlot(choices.decided.row) < 0))
            __builtin_trap();
    }
    return 0;
}
