/*
 * Turns a text script into a list of timed events and pushes them, frame by frame, into SDL's
 * queue as device events. Load reads a file and hands its bytes to Parse, which fills m_events and
 * m_problems; Feed only reads m_events, so parsing comes first. Feed keeps no cursor: it scans the
 * whole list on each call, so script lines may stand in any frame order, and a frame number passed
 * twice is fed twice.
 */
#include "game/runtime/app/CInputReplay.h"

#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// 1048576 bytes; a file of exactly this size is still parsed.
constexpr std::uintmax_t kMaxReplayBytes = 1u << 20;

// The words are views into line's storage and must not outlive it. CR counts as a blank, so a file
// with CR LF line ends leaves no CR stuck to the last word.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be the number: from_chars has to stop at its very end, so "12x" fails, and
// so does "-1" for an unsigned T. out is written only on success.
template <class T>
bool Number(std::string_view word, T& out, T min, T max)
{
    T value{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < min || value > max)
        return false;
    out = value;
    return true;
}

} // namespace

std::size_t CInputReplay::Parse(std::string_view text)
{
    // Each call replaces the results of the one before, problems included.
    m_events.clear();
    m_problems.clear();
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // A last line without LF takes all the remaining text, which empties it and ends the loop.
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        // The comment is cut before splitting, so a line holding nothing else yields no words and
        // is passed over without a problem, though lineNo has counted it.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> w = Words(line);
        if (w.empty())
            continue;
        Event e;
        // T is named here because the bounds, an int and an unsigned, would deduce two different
        // types.
        if (w.size() < 2 || !Number<std::uint32_t>(w[0], e.frame, 0, 0xFFFFFFFFu)) {
            m_problems.push_back({lineNo, "no frame number and event"});
            continue;
        }
        // The word count is part of the match: "5 click 10" has three words and falls through to
        // the last branch.
        if ((w[1] == "click" || w[1] == "rclick" || w[1] == "press" || w[1] == "release" || w[1] == "move") &&
            w.size() == 4) {
            e.kind = w[1] == "click"     ? Kind::Click
                     : w[1] == "rclick"  ? Kind::RightClick
                     : w[1] == "press"   ? Kind::Press
                     : w[1] == "release" ? Kind::Release
                                         : Kind::Move;
            if (!Number(w[2], e.x, 0, 4095) || !Number(w[3], e.y, 0, 4095)) {
                m_problems.push_back({lineNo, "position outside 0-4095"});
                continue;
            }
        } else if (w[1] == "key" && w.size() == 3) {
            e.kind = Kind::Key;
            // SDL wants a NUL-terminated name and w[2] is a view into the line, hence the copy.
            const std::string name(w[2]);
            e.key = SDL_GetKeyFromName(name.c_str());
            if (e.key == SDLK_UNKNOWN) {
                m_problems.push_back({lineNo, "unknown key " + name});
                continue;
            }
        } else {
            m_problems.push_back({lineNo, "not click, rclick, press, release or move X Y, or key NAME"});
            continue;
        }
        // Reached only when every part of the line has read; the branches above drop a half-filled
        // e with continue.
        m_events.push_back(e);
    }
    return m_events.size();
}

bool CInputReplay::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A failure here or at the size check returns before Parse, so events from an earlier load
    // stay in place.
    if (!in) {
        std::fprintf(stderr, "CInputReplay::Load %s cannot be read\n", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    if (bytes.size() > kMaxReplayBytes) {
        std::fprintf(stderr, "CInputReplay::Load %s is larger than a replay can be\n", path.c_str());
        return false;
    }
    Parse(bytes);
    // Bad lines do not make the load fail: they are printed, and the good ones remain to be fed.
    for (const Problem& p : m_problems)
        std::fprintf(stderr, "CInputReplay::Load %s line %d: %s\n", path.c_str(), p.line, p.reason.c_str());
    return true;
}

void CInputReplay::Feed(std::uint32_t frame, HWND hwnd) const
{
    if (!hwnd || !hwnd->sdl)
        return;
    const Uint32 id = SDL_GetWindowID(hwnd->sdl);
    for (const Event& e : m_events) {
        if (e.frame != frame)
            continue;
        // Motion has no down and up halves, so it is one event and skips the loop below.
        if (e.kind == Kind::Move) {
            SDL_Event ev{};
            ev.type = SDL_MOUSEMOTION;
            ev.motion.windowID = id;
            ev.motion.x = e.x;
            ev.motion.y = e.y;
            SDL_PushEvent(&ev);
            continue;
        }
        // Down goes before up, the order a device gives. Click, RightClick and Key queue both
        // halves in one call; Press leaves out the up and Release the down. So "10 click 5 5"
        // queues both in frame 10, while "10 press 5 5" and "12 release 5 5" set them two frames
        // apart.
        for (const bool down : {true, false}) {
            if ((e.kind == Kind::Press && !down) || (e.kind == Kind::Release && down))
                continue;
            SDL_Event ev{};
            if (e.kind == Kind::Key) {
                ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                ev.key.windowID = id;
                ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                ev.key.keysym.sym = e.key;
                // The script names a keycode; the scancode is looked up from it so that code
                // reading either field sees the same key.
                ev.key.keysym.scancode = SDL_GetScancodeFromKey(e.key);
            } else {
                ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                ev.button.windowID = id;
                // Press and Release share the left button with Click.
                ev.button.button = e.kind == Kind::RightClick ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
                ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                ev.button.clicks = 1;
                ev.button.x = e.x;
                ev.button.y = e.y;
            }
            SDL_PushEvent(&ev);
        }
    }
}
