// Walks arbitrary bytes as a script: every token, the command name and every
// argument of every tag, the label index, and the return stack restored
// from the same bytes. Each read must stay inside the input.
#include "game/runtime/script/CScriptText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that a read past the end is caught.
    const std::vector<char> bytes(data, data + size);
    const std::string_view text(bytes.data(), bytes.size());

    CScriptText reader;
    std::string token, name, arg, speaker, message;
    const int keep = size > 0 ? data[0] & 1 : 0;
    int32_t pos = 0;
    for (int steps = 0; pos < static_cast<int32_t>(size); ++steps) {
        const int32_t next = reader.NextToken(text, pos, token, keep);
        if (next <= pos || next > static_cast<int32_t>(size) || token.size() >= CScriptText::kTokenSize)
            __builtin_trap();
        pos = next;
        if (CScriptText::IsText(token)) {
            CScriptText::SplitSpeaker(token, speaker, message);
            continue;
        }
        const int count = reader.ParseCommand(token, name);
        if (count < 0 || count > CScriptText::kMaxArguments || name.size() > CScriptText::kMaxField)
            __builtin_trap();
        for (int i = 0; i <= count; ++i) {
            if (reader.GetArgument(token, i, arg) != (i < count ? 1 : 0) || arg.size() > CScriptText::kMaxField)
                __builtin_trap();
        }
    }

    ScriptState state;
    state.text.assign(text);
    CScriptText::IndexLabels(state);
    for (const LabelEntry& e : state.labels) {
        if (e.position < 0 || e.position >= state.TextSize())
            __builtin_trap();
        CScriptText::FindLabel(state, std::string_view(e.name, strnlen(e.name, sizeof e.name)));
    }

    if (size >= ScriptReturnStack::kStoredSize) {
        state.returns.Restore(data);
        std::string script;
        CScriptText::PushReturn(state, 1, text.substr(0, 40));
        while (CScriptText::PopReturn(state, script) >= 0) {
            if (script.size() >= ScriptReturnStack::kNameSize)
                __builtin_trap();
        }
    }
    return 0;
}
