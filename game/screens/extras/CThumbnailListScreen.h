// What the CG gallery and the scene replay share as screens: a page of
// thumbnails with its tabs and buttons, drawn locked or unlocked, the
// hovered record, and the replay that ends the screen without calling its
// opener. The opener is kept aside, and Resume gives it back when play
// returns, so leaving the screen afterwards starts the title again.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/extras/ExtrasScreenLinks.h"
#include "game/screens/extras/ThumbnailPages.h"
#include "game/screens/layout/CMenuScreen.h"

#include <string>
#include <string_view>

class CThumbnailListScreen : public CMenuScreen {
public:
    static constexpr const char* kMusic = "title_bgm.ogg";

    CThumbnailListScreen(const char* className, const char* description);
    ~CThumbnailListScreen() override;

    void SetLinks(ExtrasScreenLinks links) { m_links = std::move(links); }

    using CBaseTask::Start;
    // 1 opened, 0 when the screen already runs.
    int Start(CBaseTask* owner, Callback callback);
    // Play of a replay returned: the screen again with the opener it had,
    // on the page it showed. 0 when it runs, or when no replay left it.
    int Resume();

    void LoadThumbnails(int page);
    virtual int IsUnlocked(int page, int row) const = 0;
    // Phase 0.
    void HitTest();

    int GetHovered() const { return m_hovered; }
    // A replay left the screen and keeps its opener for the return.
    bool IsReplayKept() const { return m_replayKept; }

protected:
    virtual ThumbnailPages& Pages() = 0;
    virtual const ThumbnailPages& Pages() const = 0;
    virtual void OnClick(int record) = 0;

    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override;
    void Interact() override;
    InputRules Rules() const override { return {false, true, true}; }

    void LoadPicture(std::string_view name, CDirectDrawSurface& surface);
    int ReadLayout(std::string_view name, int capacity);
    int ReadList(std::string_view name);
    // The title music again when nothing plays.
    void PlayMusicIfSilent();
    // The script replayed in play with its game mode, the screen ended with
    // its opener kept; a script that cannot start leaves the screen as it was.
    void Replay(const std::string& script, int gameMode);

    ExtrasScreenLinks m_links;
    int m_hovered = 0;
    bool m_resuming = false;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_common;
    CDirectDrawSurface m_thumbnails;

private:
    const char* m_className;
    bool m_replayKept = false;
    CBaseTask* m_keptOwner = nullptr;
    Callback m_keptCallback;
};
