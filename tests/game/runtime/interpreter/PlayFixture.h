// Plays scripts frame by frame on the fake clock: the interpreter and the
// message display in a task list of their own, scripts and variables from
// memory, 33 ms a frame.
#pragma once

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "game/presentation/message/CDrawMessage.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/support/TestTaskHost.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace play_test {

using Scripts = std::map<std::string, std::string>;

// Each NUM row carries its own bounds: n spans the whole signed 32-bit range, small only 0 to 10,
// for tests at the limits. STR rows have a value but no bounds. A table passed to the constructor
// replaces this one entirely.
inline const char kVariables[] =
    "type,name,value,min,max\r\n"
    "NUM,a,0,-100000,100000\r\n"
    "NUM,b,0,-100000,100000\r\n"
    "NUM,c,0,-100000,100000\r\n"
    "NUM,n,0,-2147483648,2147483647\r\n"
    "NUM,small,0,0,10\r\n"
    "NUM,g_auto_id,-1,-1,1000\r\n"
    "STR,s,\r\n"
    "STR,t,abc\r\n"
    "STR,DATE,\r\n";

using PlayHost = testsupport::TestTaskHost;

// The game is given pointers to members and callbacks that capture this, so a Play must stay at
// one address for its whole life. Tests steer it through the public fields and read back what the
// callbacks recorded.
class Play {
public:
    // Scripts land in a map: of two entries with the same name the first is kept, and the names
    // reach the read state in sorted order, not in the order given.
    Play(std::initializer_list<Scripts::value_type> scripts, std::string variables = kVariables)
        : m_scripts(scripts), clock(1000), m_scoped(clock)
    {
        vars.LoadText(variables);
        std::vector<std::string> names;
        for (const auto& [name, text] : m_scripts)
            names.push_back(name);
        readState.Build(names, Reader());
        game = std::make_unique<CGameMain>();
        game->SetVariables(&vars);
        game->SetReadState(&readState);
        game->SetFormatter(&formatter);
        game->SetScriptReader(Reader());
        game->SetSurfaceFormat(8888);
        target.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        game->SetTarget(&target);
        GameMainLinks links;
        // The line arrives as a view, so it is copied into a string that outlives the call.
        links.scriptError = [this](std::string_view line) { errors.emplace_back(line); };
        links.isDialogOpen = [this] { return dialogOpen; };
        // Only records the kind. dialogOpen stays as it was, so a test that wants the dialog to
        // count as open sets it itself.
        links.openDialog = [this](int kind) { dialogs.push_back(kind); };
        links.isVoicePlaying = [this] { return voicePlaying; };
        links.requestClose = [this] { ++closeRequests; };
        game->SetLinks(links);
        display = std::make_unique<CDrawMessage>(*game);
    }

    CScriptText::FileReader Reader()
    {
        return [this](const std::string& name, std::string& out) {
            // Walks the map instead of using find, so that names match by the script code's own
            // comparison. On a miss out is left untouched.
            for (const auto& [n, text] : m_scripts)
                if (CScriptText::IsEqual(n, name)) {
                    out = text;
                    return 1;
                }
            return 0;
        };
    }

    bool Start(const std::string& name = "main.txt")
    {
        // The display is started even when the script is not; only the script's result is
        // returned.
        const bool ok = game->StartScript(name) == 1;
        display->Start(&target);
        return ok;
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            host.tasks.BeginFrame();
            host.tasks.Run(0);
            host.tasks.Run(1);
            host.tasks.EndFrame();
            // Time moves after the tasks have run: the first frame sees 1000, the second 1033, and
            // after Frame(3) the clock stands at 1099.
            clock.Advance(33);
        }
    }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return host.receivers.Dispatch(nullptr, msg, wParam, lParam);
    }

    MessageText& Text(int window = -1)
    {
        return window < 0 ? game->GetCurrentState().text : game->GetWindow(window).text;
    }
    int Value(const char* name) { return vars.GetValue(name); }
    std::string String(const char* name)
    {
        char buffer[256];
        vars.GetString(name, buffer, sizeof buffer);
        return buffer;
    }
    // The bytes of the window's records, breaks left out.
    std::string Chars(int window = -1)
    {
        std::string out;
        const MessageText& t = Text(window);
        // A record holds up to four bytes and ends early at a zero byte, so 41 00 adds one byte
        // and a full record four. Records of kind 2 are the breaks.
        for (int i = 0; i < t.count; ++i)
            for (int k = 0; k < 4 && t.chars[i].bytes[k]; ++k)
                if (t.chars[i].kind != 2)
                    out.push_back(t.chars[i].bytes[k]);
        return out;
    }

    Scripts m_scripts;
    platform::ManualClock clock;
    // Takes clock by reference in the initializer list, so it must stay declared after it.
    platform::ScopedClock m_scoped;
    PlayHost host;
    CVariableTable vars;
    CReadState readState;
    CTextFormatter formatter;
    CDirectDrawSurface target;
    std::unique_ptr<CGameMain> game;
    // Built on *game, so it is declared after it and destroyed first.
    std::unique_ptr<CDrawMessage> display;
    std::vector<std::string> errors;
    std::vector<int> dialogs;
    int dialogOpen = 0;
    int voicePlaying = 0;
    int closeRequests = 0;
};

} // namespace play_test
