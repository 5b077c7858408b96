// The scene replay: three pages of twenty thumbnails from "回想リスト.csv",
// each unlocked by its global flags; an unlocked one replays its script in
// the interpreter in game mode 2. The screen ends without calling its
// opener, keeps it aside, and Resume brings the list back on the same page
// with that opener when the replay returns to the menu.
#pragma once

#include "game/screens/extras/CThumbnailListScreen.h"
#include "game/screens/extras/SceneReplay.h"

#include <string_view>

class CModeScene : public CThumbnailListScreen {
public:
    CModeScene();
    ~CModeScene() override;

    using CThumbnailListScreen::Start;
    // 1 opened on the first page, 0 when the screen already runs.
    int Start(CBaseTask* owner, Callback callback);
    // The fades' callback: listed again, and play is back to game mode 0.
    void OnFadeEnd() override;

    int ReadSceneList(std::string_view name);
    int ReadButtonLayout(std::string_view name);
    int IsUnlocked(int page, int row) const override;
    void OnClick(int record) override;
    // Phase 1.
    void Main();

    const SceneReplay& GetScenes() const { return m_scenes; }

protected:
    ThumbnailPages& Pages() override { return m_scenes.GetPages(); }
    const ThumbnailPages& Pages() const override { return m_scenes.GetPages(); }
    void LoadResources() override;

private:
    SceneReplay m_scenes;
};
