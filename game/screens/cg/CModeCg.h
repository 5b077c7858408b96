// The CG gallery: five pages of twenty thumbnails from "CGリスト.csv",
// locked or unlocked by the global flags or the seen event pictures; an
// unlocked one opens the full-screen viewer that steps through the entry's
// pictures, or replays its scene script in the interpreter.
//
// It runs the menu screens' common life cycle with one more state, the
// viewer. A replay ends the gallery without calling its opener: the opener
// is kept aside, and Resume gives it back when play returns, so leaving
// the gallery afterwards starts the title again.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/extras/CgGallery.h"
#include "game/screens/extras/ExtrasScreenLinks.h"
#include "game/screens/extras/ICgSeen.h"
#include "game/screens/layout/CMenuScreen.h"

#include <string_view>

class CModeCg : public CMenuScreen {
public:
    // Beside the common states: the viewer shows one picture at a time.
    static constexpr int kViewer = 4;
    static constexpr const char* kMusic = "title_bgm.ogg";

    CModeCg();
    ~CModeCg() override;

    void SetLinks(ExtrasScreenLinks links) { m_links = std::move(links); }

    using CBaseTask::Start;
    // 1 opened, 0 when the gallery already runs.
    int Start(CBaseTask* owner, Callback callback);
    // Play of a replay returned: the gallery again with the opener it had,
    // on the page it showed. 0 when it runs, or when no replay left it.
    int Resume();

    int ReadButtonLayout(std::string_view name);
    int ReadCgList(std::string_view name);
    void LoadThumbnails(int page);
    int IsUnlocked(int page, int row) const;
    // The picture faded in over the screen; 0 when it cannot be loaded.
    int ShowImage(std::string_view name);
    // The selected entry's next picture from the image index; 0 when
    // none is left.
    int ShowNextImage();
    void OnClick(int record);
    // Phase 0 and phase 1.
    void HitTest();
    void Main();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int GetHovered() const { return m_hovered; }
    const CgGallery& GetGallery() const { return m_gallery; }
    const CDirectDrawSurface& GetViewPicture() const { return m_view; }
    // A replay left the gallery and keeps its opener for the return.
    bool IsReplayKept() const { return m_replayKept; }

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override;
    void Interact() override;
    void OnBack() override;
    InputRules Rules() const override { return {false, true, true}; }

private:
    // The seen-picture question through the link.
    class LinkedCgSeen : public ICgSeen {
    public:
        explicit LinkedCgSeen(const ExtrasScreenLinks& links) : m_links(links) {}
        int IsCgSeen(std::string_view picture) const override
        {
            return m_links.isCgSeen ? m_links.isCgSeen(picture) : 0;
        }

    private:
        const ExtrasScreenLinks& m_links;
    };

    void Viewer();
    void BackToList();
    void Replay(const std::string& script, int gameMode);
    void LoadPicture(std::string_view name, CDirectDrawSurface& surface);

    ExtrasScreenLinks m_links;
    LinkedCgSeen m_seen{m_links};
    CgGallery m_gallery;
    int m_hovered = 0;
    bool m_resuming = false;
    bool m_replayKept = false;
    CBaseTask* m_keptOwner = nullptr;
    Callback m_keptCallback;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_common;
    CDirectDrawSurface m_thumbnails;
    CDirectDrawSurface m_view;
};
