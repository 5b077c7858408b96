// The backlog screen: the pages of message text the interpreter kept in its
// ring of 100, listed over a darkened still of the play screen, scrolled by
// the arrows, the thumb and the mouse wheel, with a button beside each page
// that said something to hear its voices again. Only play opens it.
//
// Position 0 is the oldest page kept and count - 1 the newest; position
// count lists nothing, and a further wheel turn toward the player leaves.
// All positions on the screen are fixed.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/layout/CMenuScreen.h"

#include <cstdint>
#include <functional>
#include <string_view>

struct MessageState;
struct MessageText;

// What the backlog asks of play. Empty links act as absent neighbours: no
// pages, no pictures, no sound.
struct HistoryLinks {
    // A picture of the picture archive into surface; 1 loaded.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> loadPicture;
    // The interpreter's backlog ring: its count (0-99), its write index
    // (0-99), one ring entry's page and one of its three voice names.
    std::function<int()> backlogCount;
    std::function<int()> backlogWriteIndex;
    std::function<const MessageState*(int entry)> backlogPage;
    std::function<const char*(int entry, int slot)> backlogVoice;
    // The play screen's picture layers and zoom views into target.
    std::function<void(CDirectDrawSurface* target)> drawPictures;
    // A page with its speaker's name at (x, y) of target.
    std::function<void(const MessageText& page, CDirectDrawSurface* target, int x, int y)> renderPage;
    // System sound channels: a sound played once without fade, a channel
    // stopped at once.
    std::function<void(int channel, std::string_view name)> playSound;
    std::function<void(int channel)> stopChannel;
    // The mouse in screen coordinates (the engine's mouse when empty).
    std::function<void(int& x, int& y)> mousePosition;
};

class CHistory : public CMenuScreen {
public:
    static constexpr const char* kPartsPicture = "backlog.bmp";
    static constexpr int kRingSize = 100;
    static constexpr int kFullCount = 99;
    static constexpr int kEntries = 20;
    static constexpr int kVoices = 3;
    static constexpr int kVoiceNameSize = 32;
    // The voices of a page go to system channels 4, 5 and 6.
    static constexpr int kFirstVoiceChannel = 4;

    // One listed page: its area on the screen and its voice button (x 0:
    // none), with the page's voice names.
    struct Entry {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        std::int32_t voiceX = 0, voiceY = 0;
        char voices[kVoices][kVoiceNameSize] = {};
    };

    CHistory();
    ~CHistory() override;

    void SetLinks(HistoryLinks links) { m_links = std::move(links); }

    // 1 opened; 0 when the backlog is empty or the screen already runs.
    int Open(CBaseTask* owner, Callback callback);
    // The backlog count (the system-button bar greys its button at 0).
    int GetPageCount() const;
    // The ring entry shown at position p.
    static int RingEntry(int count, int writeIndex, int position);

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int GetPosition() const { return m_position; }
    int GetCount() const { return m_count; }
    int GetDragging() const { return m_dragging; }
    const Entry& GetEntry(int i) const { return m_entries[i]; }
    // How many entries the listed pages fill.
    int GetEntryCount() const;

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override { DrawFrame(target); }
    void Interact() override;
    Overlays OverlayRule() const override { return Overlays::kAlways; }
    InputRules Rules() const override { return {false, true, true}; }

private:
    // Phase 1: the common life cycle, with the pages rendered on entering
    // and the voices stopped on leaving.
    void Update();
    void Refresh();
    void RenderPage(CDirectDrawSurface* target);
    void DrawFrame(CDirectDrawSurface* target);
    void MousePosition(int& x, int& y) const;
    void Scroll(int step);
    // Position clamped to 0-count.
    void ShowPosition(int position);
    // The thumb's top on the screen (count at least 1).
    int ThumbY() const;

    HistoryLinks m_links;
    std::int32_t m_dragging = 0;
    std::int32_t m_position = 0;
    std::int32_t m_count = 0;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_parts;
    CDirectDrawSurface m_pages;
    Entry m_entries[kEntries];
};
