// The command table of the script and the argument rules every command
// follows.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "platform/text/ShiftJis.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_map>

// Built on the first call and shared afterwards. A name's case does not matter, since ExecCommand
// folds it, and a name with a leading slash is an ordinary entry with its own method.
const std::vector<CGameMain::CommandEntry>& CGameMain::CommandTable()
{
    static const std::vector<CommandEntry> table{
        // Variables and control flow.
        {"Mov", &CGameMain::CmdMov},
        {"Add", &CGameMain::CmdAdd},
        {"Sub", &CGameMain::CmdSub},
        {"Mul", &CGameMain::CmdMul},
        {"Div", &CGameMain::CmdDiv},
        {"Mod", &CGameMain::CmdMod},
        {"Inc", &CGameMain::CmdInc},
        {"Dec", &CGameMain::CmdDec},
        {"Rnd", &CGameMain::CmdRnd},
        {"If", &CGameMain::CmdIf},
        {"Jump", &CGameMain::CmdJump},
        {"JumpR", &CGameMain::CmdJumpR},
        {"Return", &CGameMain::CmdReturn},
        {"JumpClear", &CGameMain::CmdJumpClear},
        {"KW", &CGameMain::CmdKW},
        {"TW", &CGameMain::CmdTW},
        {"SceneSet", &CGameMain::CmdSceneSet},
        {"TitleReturn", &CGameMain::CmdTitleReturn},
        {"SaveRun", &CGameMain::CmdSaveRun},
        {"AutoSave", &CGameMain::CmdAutoSave},
        {"AutoLoad", &CGameMain::CmdAutoLoad},
        {"SystemIcon", &CGameMain::CmdSystemIcon},
        {"RkoScope", &CGameMain::CmdRkoScope},
        // Message windows.
        {"WinCurrent", &CGameMain::CmdWinCurrent},
        {"WinImage", &CGameMain::CmdWinImage},
        {"WinMsgLength", &CGameMain::CmdWinMsgLength},
        {"WinDefFontColor", &CGameMain::CmdWinDefFontColor},
        {"WinDefFontSize", &CGameMain::CmdWinDefFontSize},
        {"WinFrame", &CGameMain::CmdWinFrame},
        {"WinPos", &CGameMain::CmdWinPos},
        {"WinMsgHome", &CGameMain::CmdWinMsgHome},
        {"WinClear", &CGameMain::CmdWinClear},
        {"WinFontColor", &CGameMain::CmdWinFontColor},
        {"/WinFontColor", &CGameMain::CmdWinFontColorEnd},
        {"WinFontSize", &CGameMain::CmdWinFontSize},
        {"/WinFontSize", &CGameMain::CmdWinFontSizeEnd},
        {"WinNumber", &CGameMain::CmdWinNumber},
        {"WinString", &CGameMain::CmdWinString},
        {"WinRubi", &CGameMain::CmdWinRubi},
        {"WinEmo", &CGameMain::CmdWinEmo},
        {"WinAlign", &CGameMain::CmdWinAlign},
        {"WinOn", &CGameMain::CmdWinOn},
        {"WinOff", &CGameMain::CmdWinOff},
    };
    return table;
}

// A missing argument reads as an empty string, so commands can ask for any index without checking
// the count, but cannot tell missing from empty. The shared static string keeps the returned
// reference valid.
const std::string& CGameMain::Arg(const std::vector<std::string>& args, std::size_t i)
{
    static const std::string empty;
    return i < args.size() ? args[i] : empty;
}

int CGameMain::ExecCommand(std::string_view tag)
{
    // Names are looked up folded to lower case, once per tag.
    static const std::unordered_map<std::string, Command> byName = [] {
        std::unordered_map<std::string, Command> map;
        // emplace keeps the first entry, so of two names that differ only in case the later one
        // would be ignored.
        for (const CommandEntry& e : CommandTable())
            map.emplace(sjis::ToLowerAscii(e.name), e.run);
        return map;
    }();
    // Leaves the name in m_name and returns the number of arguments; zero or less gives an empty
    // list.
    const int count = m_reader.ParseCommand(tag, m_name);
    sjis::ToLowerAsciiInPlace(m_name);
    const auto found = byName.find(m_name);
    // An unknown command is skipped without a message and the script goes on.
    if (found == byName.end())
        return kDone;
    std::vector<std::string> args;
    args.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        args.emplace_back();
        // An argument that cannot be read becomes empty but keeps its place, so the ones after it
        // do not move up.
        if (!m_reader.GetArgument(tag, i, args.back()))
            args.back().clear();
    }
    return (this->*(found->second))(args);
}

std::int32_t CGameMain::Number(std::string_view text)
{
    // Without a variable table just plain decimal text can be read.
    if (!m_variables)
        return script_args::ParseDecimal(text);
    return script_args::Number(*m_variables, text);
}

void CGameMain::ScriptError(const char* command, const char* format, ...)
{
    // Longer messages are cut to fit, with the ending zero kept.
    char detail[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    char line[320];
    std::snprintf(line, sizeof line, "[×]スクリプトエラー %s: %s", command, detail);
    // The finished line goes in as an argument, not as the format, so a percent sign from script
    // text is printed as it stands.
    EngineLog().Printf("CGameMain::ExecCommand %s", line);
    if (m_links.scriptError)
        m_links.scriptError(line);
}
