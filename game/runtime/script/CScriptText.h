// The script reader: cuts a script's text into tokens (a text run or one
// tag), splits tags into a command name and arguments, indexes labels and
// keeps the JumpR stack. It holds no script itself: the text, labels and
// stack live in the ScriptState that the interpreter passes in.
//
// Text is Shift-JIS: a lead byte always takes the next byte with it, so no
// structural character is ever taken from a trail byte. Every scan stops at
// the end of the text or at a NUL byte.
#pragma once

#include "game/runtime/script/ScriptState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CScriptText {
public:
    static constexpr std::size_t kTokenSize = 1024;
    static constexpr std::size_t kRunCut = 1022;     // a run of kTokenSize bytes or more is cut to this
    static constexpr std::size_t kMaxTag = 259;      // whole tag, '<' to '>'
    static constexpr std::size_t kMaxField = 259;    // command name, one argument
    static constexpr int kMaxArguments = 50;
    static constexpr std::size_t kMaxLabelName = 63;
    static constexpr std::size_t kMaxScriptName = 31;
    static constexpr std::size_t kMaxSpeaker = 31;

    // Reads a named file of the script archive into out; 1 or 0.
    using FileReader = std::function<int(const std::string& name, std::string& out)>;

    CScriptText();
    explicit CScriptText(FileReader reader);

    void SetFileReader(FileReader reader) { m_reader = std::move(reader); }

    // The token behind pos: a text run when there is text before the next
    // tag, else the tag itself ('<' to '>' inclusive). Answers the new read
    // position: the tag's '<' after a run, the byte behind '>' after a tag,
    // and the end of the text when no tag follows. A token that reaches the
    // end of the text is a token like any other (a tag or text that ends the
    // file is run): read while the position lies before the end. A tag that
    // is too long or has no '>' is logged and comes back as an empty token.
    int32_t NextToken(std::string_view text, int32_t pos, std::string& out, int keepLeadingBreaks);

    static int IsText(std::string_view token) noexcept;
    static int IsEqual(std::string_view a, std::string_view b) noexcept;

    // Copies the command name and answers the number of arguments (0 when
    // the name runs up to '>').
    int ParseCommand(std::string_view tag, std::string& name) const;
    // Copies argument n, trimmed; 0 with out untouched when there is none.
    int GetArgument(std::string_view tag, int n, std::string& out) const;

    // Splits a run that begins with the speaker bracket into the speaker and
    // the message; 0 (message = run) when the run names no speaker.
    static int SplitSpeaker(std::string_view run, std::string& speaker, std::string& message);

    // Reads the named file of the script archive into the state's text;
    // answers its size, or 0 with an empty text.
    int32_t LoadScript(std::string_view name, ScriptState& state) const;
    // The reader's part of making a file the current script: frees the old
    // text and labels, reads the file, stores the name and builds the index.
    int32_t OpenScript(std::string_view name, ScriptState& state) const;

    static int FreeBuffer(ScriptState& state);
    static int AllocLabels(ScriptState& state, int count);
    static int CountLabels(std::string_view text);
    // Copies the next "[...]" pair, brackets included, and answers the
    // position behind ']' (the end of the text when there is none).
    static int32_t NextLabel(std::string_view text, int32_t pos, std::string& out);
    static int AddLabel(ScriptState& state, int index, std::string_view bracketed, int32_t pos);
    static int IndexLabels(ScriptState& state);
    static int32_t FindLabel(const ScriptState& state, std::string_view name);

    static int PushReturn(ScriptState& state, int32_t pos, std::string_view script);
    static int32_t PopReturn(ScriptState& state, std::string& script);
    static int ClearStack(ScriptState& state);

private:
    FileReader m_reader;
    std::string m_work;   // the run being collected
};
