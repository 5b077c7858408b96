// The scene replay: three pages of twenty thumbnails from "回想リスト.csv",
// each unlocked by its global flags; an unlocked one replays its script in
// the interpreter in game mode 2. The screen ends without calling its
// opener, keeps it aside, and Resume brings the list back on the same page
// with that opener when the replay returns to the menu.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/extras/ExtrasScreenLinks.h"
#include "game/screens/extras/SceneReplay.h"
#include "game/screens/layout/CMenuScreen.h"

#include <string_view>

class CModeScene : public CMenuScreen {
public:
    static constexpr const char* kMusic = "title_bgm.ogg";

    CModeScene();
    ~CModeScene() override;

    void SetLinks(ExtrasScreenLinks links) { m_links = std::move(links); }

    using CBaseTask::Start;
    // 1 opened, 0 when the screen already runs.
    int Start(CBaseTask* owner, Callback callback);
    // The list again after a replay, with the opener given to Start; 0
    // when it runs, or when no replay left it.
    int Resume();
    // The fades' callback: listed again, and play is back to game mode 0.
    void OnFadeEnd() override;

    int ReadSceneList(std::string_view name);
    int ReadButtonLayout(std::string_view name);
    void LoadThumbnails(int page);
    int IsUnlocked(int page, int row) const;
    void OnClick(int record);
    // Phase 0 and phase 1.
    void HitTest();
    void Main();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int GetHovered() const { return m_hovered; }
    const SceneReplay& GetScenes() const { return m_scenes; }

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override;
    void Interact() override;
    InputRules Rules() const override { return {false, true, true}; }

private:
    void LoadPicture(std::string_view name, CDirectDrawSurface& surface);

    ExtrasScreenLinks m_links;
    SceneReplay m_scenes;
    int m_hovered = 0;
    bool m_resuming = false;
    bool m_replayKept = false;
    CBaseTask* m_keptOwner = nullptr;
    Callback m_keptCallback;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_common;
    CDirectDrawSurface m_thumbnails;
};
