#include "game/runtime/script/CScriptText.h"

#include "engine/util/CLogFile.h"
#include "platform/text/ShiftJis.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A view that ends at the first NUL: the script text ends there.
struct Text {
    std::string_view s;

    unsigned char At(std::size_t i) const noexcept { return static_cast<unsigned char>(s[i]); }

    // Size of the character at i within [i, end): a lead byte takes its
    // trail byte with it unless the trail would lie at or past end.
    std::size_t Step(std::size_t i, std::size_t end) const noexcept
    {
        return (sjis::IsLead(At(i)) && i + 1 < end) ? 2 : 1;
    }

    bool Pair(std::size_t i, std::size_t end, char a, char b) const noexcept
    {
        return i + 1 < end && s[i] == a && s[i + 1] == b;
    }

    // Behind the "*/" that closes a comment whose body starts at i; npos when
    // the comment is not closed before end (or a NUL).
    std::size_t CommentEnd(std::size_t i, std::size_t end) const noexcept
    {
        while (i < end && At(i) != 0) {
            if (Pair(i, end, '*', '/'))
                return i + 2;
            i += Step(i, end);
        }
        return npos;
    }

    // The CR or LF that ends a line comment whose body starts at i (it is
    // not consumed); end (or a NUL) when the line runs out first.
    std::size_t LineEnd(std::size_t i, std::size_t end) const noexcept
    {
        while (i < end && At(i) != 0 && s[i] != '\r' && s[i] != '\n')
            i += Step(i, end);
        return i;
    }

    // First single-byte c at or after i, skipping comments and passing
    // double-byte characters; npos at end, at a NUL or inside an open comment.
    std::size_t FindOpening(std::size_t i, std::size_t end, char c) const noexcept
    {
        while (i < end) {
            const unsigned char b = At(i);
            if (b == 0)
                return npos;
            if (Pair(i, end, '/', '*')) {
                i = CommentEnd(i + 2, end);
                if (i == npos)
                    return npos;
                continue;
            }
            if (Pair(i, end, '/', '/')) {
                i = LineEnd(i + 2, end);
                continue;
            }
            if (b == static_cast<unsigned char>(c))
                return i;
            i += Step(i, end);
        }
        return npos;
    }

    // First single-byte c at or after i (no comments); npos at end or NUL.
    std::size_t FindPlain(std::size_t i, std::size_t end, char c) const noexcept
    {
        while (i < end && At(i) != 0) {
            if (s[i] == c)
                return i;
            i += Step(i, end);
        }
        return npos;
    }

    // Position of the first NUL at or after i, or the size.
    std::size_t Stop(std::size_t i) const noexcept
    {
        const void* z = i < s.size() ? std::memchr(s.data() + i, 0, s.size() - i) : nullptr;
        return z ? static_cast<std::size_t>(static_cast<const char*>(z) - s.data()) : s.size();
    }
};

bool IsBlankByte(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blank, tab, CR, LF or the full-width space; answers its size, 0 otherwise.
std::size_t BlankAt(std::string_view s, std::size_t i) noexcept
{
    if (i >= s.size())
        return 0;
    if (IsBlankByte(s[i]))
        return 1;
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40)
        return 2;
    return 0;
}

// Trims blanks at both ends. The right end is found walking forward, so a
// trail byte pair such as 83 81 40 is not mistaken for a full-width space.
std::string_view Trim(std::string_view s) noexcept
{
    std::size_t begin = 0;
    while (std::size_t n = BlankAt(s, begin))
        begin += n;
    std::size_t end = begin;
    for (std::size_t i = begin; i < s.size();) {
        const std::size_t n = BlankAt(s, i);
        if (n) {
            i += n;
        } else {
            i = sjis::Next(s, i);
            end = i;
        }
    }
    return s.substr(begin, end - begin);
}

// The one walk over a tag that both ParseCommand and GetArgument use, so
// that comments, parentheses and the no-argument case agree.
struct TagParts {
    std::string name;
    std::vector<std::string> args;
    bool tooMany = false;
};

void WalkTag(std::string_view tag, TagParts& parts)
{
    const Text t{tag};
    const std::size_t end = tag.size();
    std::size_t i = (end > 0 && tag[0] == '<') ? 1 : 0;

    // The name: leading blanks are skipped; the first blank after a name
    // character or a '>' ends it; double-byte characters are passed over.
    bool nameDone = false;
    while (i < end && t.At(i) != 0) {
        if (const std::size_t n = BlankAt(tag, i)) {
            if (!parts.name.empty()) {
                nameDone = true;
                break;
            }
            i += n;
            continue;
        }
        if (tag[i] == '>')
            break;
        if (sjis::IsLead(t.At(i))) {
            i += t.Step(i, end);
            continue;
        }
        if (parts.name.size() < CScriptText::kMaxField)
            parts.name += tag[i];
        ++i;
    }
    if (!nameDone)
        return;

    // The arguments: commas split them even inside parentheses, which only
    // shield '>'; comments are dropped.
    std::string current;
    bool paren = false;
    auto close = [&] {
        if (static_cast<int>(parts.args.size()) < CScriptText::kMaxArguments)
            parts.args.emplace_back(sjis::CutAtBoundary(Trim(current), CScriptText::kMaxField));
        else
            parts.tooMany = true;
        current.clear();
    };
    while (i < end && t.At(i) != 0) {
        if (t.Pair(i, end, '/', '*')) {
            const std::size_t q = t.CommentEnd(i + 2, end);
            i = q == npos ? end : q;
            continue;
        }
        if (t.Pair(i, end, '/', '/')) {
            i = t.LineEnd(i + 2, end);
            continue;
        }
        const std::size_t n = t.Step(i, end);
        if (n == 1) {
            const char c = tag[i];
            if (c == '(') {
                paren = true;
            } else if (c == ')') {
                paren = false;
            } else if (c == ',') {
                close();
                ++i;
                continue;
            } else if (c == '>' && !paren) {
                break;
            }
        }
        // An argument longer than a tag can be is cut later; stop growing it.
        if (current.size() < CScriptText::kTokenSize)
            current.append(tag.substr(i, n));
        i += n;
    }
    close();
}

std::string_view CutName(const char* name, std::size_t size) noexcept
{
    return std::string_view(name, strnlen(name, size));
}

std::string_view UpToNul(std::string_view s) noexcept { return s.substr(0, s.find('\0')); }

} // namespace

CScriptText::CScriptText() { m_work.reserve(kTokenSize); }

CScriptText::CScriptText(FileReader reader) : m_reader(std::move(reader)) { m_work.reserve(kTokenSize); }

int32_t CScriptText::NextToken(std::string_view text, int32_t pos, std::string& out, int keepLeadingBreaks)
{
    out.clear();
    m_work.clear();
    const Text t{text};
    const std::size_t size = text.size();
    std::size_t p = pos < 0 ? 0 : static_cast<std::size_t>(pos);
    if (p >= size)
        return static_cast<int32_t>(size);

    const std::size_t tag = t.FindOpening(p, size, '<');
    const std::size_t stop = tag != npos ? tag : t.Stop(p);

    // The run before the tag. After every skip the byte landed on is looked
    // at afresh, so "[a][b]" drops both labels and a label followed by a
    // double-byte character leaves the character whole.
    auto append = [&](std::size_t at, std::size_t n) {
        if (m_work.size() < kTokenSize)
            m_work.append(text.substr(at, n));
    };
    while (p < stop) {
        const unsigned char c = t.At(p);
        const std::size_t n = t.Step(p, stop);
        if (n == 2) {
            append(p, 2);
            p += 2;
            continue;
        }
        if (c == '[') {
            const std::size_t q = t.FindPlain(p + 1, stop, ']');
            p = q == npos ? stop : q + 1;
            continue;
        }
        if (t.Pair(p, stop, '/', '/')) {
            p = t.LineEnd(p + 2, stop);
            continue;
        }
        if (t.Pair(p, stop, '/', '*')) {
            const std::size_t q = t.CommentEnd(p + 2, stop);
            p = q == npos ? stop : q;
            continue;
        }
        if ((c == '\r' || c == '\n') && m_work.empty() && !keepLeadingBreaks) {
            ++p;
            continue;
        }
        append(p, 1);
        ++p;
    }

    if (!m_work.empty()) {
        if (m_work.size() >= kTokenSize)
            m_work.resize(sjis::BoundaryAtOrBefore(m_work, kRunCut));
        out = m_work;
        return static_cast<int32_t>(tag != npos ? tag : size);
    }
    if (tag == npos)
        return static_cast<int32_t>(size);

    // The tag runs to the first '>' outside parentheses (one level: a second
    // '(' changes nothing, the first ')' closes).
    bool paren = false;
    std::size_t q = tag + 1;
    std::size_t close = npos;
    while (q < size && t.At(q) != 0) {
        const std::size_t n = t.Step(q, size);
        if (n == 1) {
            if (text[q] == '(')
                paren = true;
            else if (text[q] == ')')
                paren = false;
            else if (text[q] == '>' && !paren) {
                close = q;
                break;
            }
        }
        q += n;
    }
    if (close == npos) {
        EngineLog().Printf("CScriptText::NextToken tag at %zu has no '>'; the rest of the script is skipped", tag);
        return static_cast<int32_t>(size);
    }
    const std::size_t length = close + 1 - tag;
    if (length > kMaxTag) {
        EngineLog().Printf("CScriptText::NextToken tag at %zu is %zu bytes long (at most %zu); skipped", tag, length,
                           kMaxTag);
        return static_cast<int32_t>(close + 1);
    }
    out.assign(text.substr(tag, length));
    return static_cast<int32_t>(close + 1);
}

int CScriptText::IsText(std::string_view token) noexcept { return (token.empty() || token[0] != '<') ? 1 : 0; }

int CScriptText::IsEqual(std::string_view a, std::string_view b) noexcept { return sjis::EqualsNoCase(a, b) ? 1 : 0; }

int CScriptText::ParseCommand(std::string_view tag, std::string& name) const
{
    TagParts parts;
    WalkTag(tag, parts);
    if (parts.tooMany)
        EngineLog().Printf("CScriptText::ParseCommand more than %d arguments; the rest are dropped", kMaxArguments);
    name = std::move(parts.name);
    return static_cast<int>(parts.args.size());
}

int CScriptText::GetArgument(std::string_view tag, int n, std::string& out) const
{
    if (n < 0)
        return 0;
    TagParts parts;
    WalkTag(tag, parts);
    if (static_cast<std::size_t>(n) >= parts.args.size())
        return 0;
    out = std::move(parts.args[n]);
    return 1;
}

int CScriptText::SplitSpeaker(std::string_view run, std::string& speaker, std::string& message)
{
    // 【 and 】, spelled as bytes so that every compiler sees CP932.
    static constexpr std::string_view kOpen = "\x81\x79";
    static constexpr std::string_view kClose = "\x81\x7A";
    speaker.clear();
    if (run.substr(0, kOpen.size()) != kOpen) {
        message.assign(run);
        return 0;
    }
    const std::size_t close = sjis::Find(run, kClose, kOpen.size());
    if (close == npos) {
        message.assign(run);
        return 0;
    }
    const std::string_view name = run.substr(kOpen.size(), close - kOpen.size());
    if (name.size() > kMaxSpeaker)
        EngineLog().Printf("CScriptText::SplitSpeaker speaker name of %zu bytes cut to %zu", name.size(), kMaxSpeaker);
    speaker.assign(sjis::CutAtBoundary(name, kMaxSpeaker));
    std::size_t rest = close + kClose.size();
    if (rest < run.size() && run[rest] == '\r')
        ++rest;
    if (rest < run.size() && run[rest] == '\n')
        ++rest;
    message.assign(run.substr(rest));
    return 1;
}

int32_t CScriptText::LoadScript(std::string_view name, ScriptState& state) const
{
    state.text.clear();
    if (name.empty() || name.size() > kMaxScriptName) {
        EngineLog().Printf("CScriptText::LoadScript script name of %zu bytes refused", name.size());
        return 0;
    }
    if (!m_reader) {
        EngineLog().Printf("CScriptText::LoadScript no script archive");
        return 0;
    }
    std::string bytes;
    if (!m_reader(std::string(name), bytes) || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return 0;
    state.text = std::move(bytes);
    return state.TextSize();
}

int32_t CScriptText::OpenScript(std::string_view name, ScriptState& state) const
{
    FreeBuffer(state);
    const int32_t size = LoadScript(name, state);
    // A name too long for the record is not copied; the record then names
    // no script rather than one whose text it no longer holds.
    std::memset(state.scriptName, 0, sizeof state.scriptName);
    if (name.size() <= kMaxScriptName)
        std::memcpy(state.scriptName, name.data(), name.size());
    IndexLabels(state);
    return size;
}

int CScriptText::FreeBuffer(ScriptState& state)
{
    state.labels.clear();
    state.labels.shrink_to_fit();
    return 1;
}

int CScriptText::AllocLabels(ScriptState& state, int count)
{
    FreeBuffer(state);
    state.labels.assign(count > 0 ? static_cast<std::size_t>(count) : 0, LabelEntry{});
    return 1;
}

int32_t CScriptText::NextLabel(std::string_view text, int32_t pos, std::string& out)
{
    out.clear();
    const Text t{text};
    const std::size_t size = text.size();
    const std::size_t p = pos < 0 ? 0 : static_cast<std::size_t>(pos);
    if (p >= size)
        return static_cast<int32_t>(size);
    const std::size_t open = t.FindOpening(p, size, '[');
    if (open == npos)
        return static_cast<int32_t>(size);
    const std::size_t close = t.FindPlain(open + 1, size, ']');
    if (close == npos)
        return static_cast<int32_t>(size);
    out.assign(text.substr(open, close + 1 - open));
    return static_cast<int32_t>(close + 1);
}

int CScriptText::CountLabels(std::string_view text)
{
    const int32_t size = static_cast<int32_t>(text.size());
    std::string label;
    int count = 0;
    for (int32_t pos = 0; (pos = NextLabel(text, pos, label)) < size;)
        ++count;
    return count;
}

int CScriptText::AddLabel(ScriptState& state, int index, std::string_view bracketed, int32_t pos)
{
    if (index < 0 || index >= state.LabelCount())
        return 0;
    std::string_view name = bracketed;
    if (!name.empty() && name.front() == '[')
        name.remove_prefix(1);
    if (!name.empty() && name.back() == ']')
        name.remove_suffix(1);
    name = UpToNul(name);
    if (name.empty())
        return 0;
    if (name.size() > kMaxLabelName)
        EngineLog().Printf("CScriptText::AddLabel label of %zu bytes cut to %zu", name.size(), kMaxLabelName);
    name = sjis::CutAtBoundary(name, kMaxLabelName);
    LabelEntry& e = state.labels[index];
    e = LabelEntry{};
    e.position = pos;
    std::memcpy(e.name, name.data(), name.size());
    return 1;
}

int CScriptText::IndexLabels(ScriptState& state)
{
    const std::string_view text = state.text;
    AllocLabels(state, CountLabels(text));
    const int32_t size = state.TextSize();
    std::string label;
    int index = 0;
    for (int32_t pos = 0; (pos = NextLabel(text, pos, label)) < size; ++index)
        AddLabel(state, index, label, pos);
    return 1;
}

int32_t CScriptText::FindLabel(const ScriptState& state, std::string_view name)
{
    // A refused "[]" leaves an empty slot, which an empty name would match.
    if (name.empty())
        return -1;
    const std::string_view key = sjis::CutAtBoundary(name, kMaxLabelName);
    for (const LabelEntry& e : state.labels) {
        if (sjis::EqualsNoCase(CutName(e.name, sizeof e.name), key))
            return e.position;
    }
    return -1;
}

int CScriptText::PushReturn(ScriptState& state, int32_t pos, std::string_view script)
{
    ScriptReturnStack& r = state.returns;
    if (r.depth < 0)
        r.depth = 0;
    if (r.depth >= ScriptReturnStack::kMaxDepth) {
        // The oldest return is dropped so that the latest ones stay right.
        EngineLog().Printf("CScriptText::PushReturn JumpR nested deeper than %d; the oldest return is dropped",
                           ScriptReturnStack::kMaxDepth);
        const int keep = ScriptReturnStack::kMaxDepth - 1;
        std::memmove(r.positions, r.positions + 1, keep * sizeof r.positions[0]);
        std::memmove(r.scripts, r.scripts + 1, keep * sizeof r.scripts[0]);
        r.depth = keep;
    }
    const std::string_view name = sjis::CutAtBoundary(UpToNul(script),
                                                      ScriptReturnStack::kNameSize - 1);
    std::memset(r.scripts[r.depth], 0, ScriptReturnStack::kNameSize);
    std::memcpy(r.scripts[r.depth], name.data(), name.size());
    r.positions[r.depth] = pos;
    ++r.depth;
    return 1;
}

int32_t CScriptText::PopReturn(ScriptState& state, std::string& script)
{
    ScriptReturnStack& r = state.returns;
    if (r.depth > ScriptReturnStack::kMaxDepth)
        r.depth = ScriptReturnStack::kMaxDepth;
    if (--r.depth < 0) {
        r.depth = 0;
        return -1;
    }
    script.assign(CutName(r.scripts[r.depth], ScriptReturnStack::kNameSize));
    const int32_t pos = r.positions[r.depth];
    r.positions[r.depth] = 0;
    std::memset(r.scripts[r.depth], 0, ScriptReturnStack::kNameSize);
    return pos;
}

int CScriptText::ClearStack(ScriptState& state)
{
    state.returns = ScriptReturnStack{};
    return 1;
}
