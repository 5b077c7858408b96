// The save and load screen: 100 save files as 5 pages of 20 slots, each
// slot its file's thumbnail with the date line under the pointer, page
// tabs, and the overwrite and load questions through the yes/no dialog.
//
// Phase 0 acts on the dialog's answer and hit-tests the buttons; phase 1
// is the common screen life cycle, whose drawing also takes the clicks.
// A confirmed load from play loads at once (the interpreter is ended then
// and shows it when the screen has faded back); a load confirmed on the
// title's screen is only remembered, and the title starts play from it.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/layout/CMenuScreen.h"
#include "game/screens/layout/ScreenLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What the screen asks of the play around it.
struct SaveLoadLinks {
    // A picture of the picture archive into surface; 1 loaded.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> loadPicture;
    // Reads a layout file of the system archive into layout.
    std::function<void(ScreenLayout& layout, std::string_view name)> loadLayout;
    // The settings' last used page and slot, read on opening and stored on
    // a confirmed save or load.
    std::function<void(int& page, int& slot)> lastSlot;
    std::function<void(int page, int slot)> setLastSlot;
    // The interpreter's save files; 1 done.
    std::function<int(std::string_view file)> saveExists;
    std::function<int(std::string_view file, CDirectDrawSurface* surface, int x, int y, int w, int h)> loadThumbnail;
    std::function<int(std::string_view file, CDirectDrawSurface* surface, int x, int y)> drawDate;
    std::function<int(std::string_view file)> saveGame;
    std::function<int(std::string_view file)> loadGame;
    // The yes/no dialog: a question of kind opened, its last answer, and
    // that answer set without asking.
    std::function<void(int kind)> showDialog;
    std::function<int()> dialogAnswer;
    std::function<void(int answer)> setDialogAnswer;
    // The application's quit question.
    std::function<void()> requestQuit;
};

class CSaveLoad : public CMenuScreen {
public:
    static constexpr int kCapacity = 27;
    static constexpr int kPages = 5;
    static constexpr int kSlots = 20;
    static constexpr const char* kLayoutFile = "system5-1.lib";
    static constexpr const char* kCommonPicture = "共通.bmp";
    static constexpr const char* kSaveBackground = "Save_BG.bmp";
    static constexpr const char* kLoadBackground = "Load_BG.bmp";
    static constexpr const char* kQuickSaveFile = "saveq.sav";

    enum Mode : int { kSave = 0, kLoad = 1 };
    enum Pending : int { kPendingNone = 0, kPendingLoad = 1, kPendingSave = 2 };
    // Layout records: 3-7 the page tabs, 8-27 the slots of the page shown.
    enum Record : int { kCloseButton = 1, kQuitButton = 2, kFirstTab = 3, kFirstSlot = 8 };
    // The dialog's answers and the questions this screen asks.
    static constexpr int kYes = 1;
    static constexpr int kLoadQuestion = 2;
    static constexpr int kOverwriteQuestion = 3;

    static constexpr int kThumbWidth = 128, kThumbHeight = 96, kThumbSurfaceHeight = 128;
    static constexpr int kInfoX = 171, kInfoY = 559, kInfoWidth = 320, kInfoHeight = 32;

    CSaveLoad();
    ~CSaveLoad() override;

    void SetLinks(SaveLoadLinks links) { m_links = std::move(links); }

    // Mode 0 save, 1 load; always 1 (a screen that runs already is left as
    // it is).
    int Open(int mode, CBaseTask* owner, Callback callback);
    // 1 and the file a load on the title's screen chose, else 0; buffer is
    // cleared (size bytes) either way.
    int GetChosenFile(char* buffer, std::size_t size) const;
    // The chosen file as a string, empty when none.
    std::string GetChosenFile() const;
    // Rebuilds the 20 thumbnails and date lines of page.
    void RefreshPage(int page);
    // Reads the button layout; always 1.
    int LoadLayout(const char* name);
    // Phase 0.
    void Update();

    // The save file of slot (0-19) on page (0-4): "save<page*20+slot>.sav".
    static std::string SlotFileName(int page, int slot);

    int GetMode() const { return m_mode; }
    int GetPage() const { return m_page; }
    int GetHoveredSlot() const { return m_hoveredSlot; }
    int GetHoveredButton() const { return m_hoveredButton; }
    int GetPending() const { return m_pending; }
    // Whether the slot shows a save (its thumbnail and date could be read).
    bool IsSlotFilled(int slot) const;
    const ScreenLayout& GetLayout() const { return m_layout; }

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override;
    Overlays OverlayRule() const override { return Overlays::kAlways; }
    bool FadeOutWithWindows() const override { return false; }
    int AnswerWhenRunning() const override { return 1; }

private:
    void AnswerDialog();
    void ClickButton();
    void DrawSlots(CDirectDrawSurface* target);
    void ClickSlot(int slot);
    // The record's rectangle holds the pointer (an empty record holds nothing).
    bool Pointed(int record) const;
    int SurfaceFormat() const;

    SaveLoadLinks m_links;
    std::int32_t m_mode = kSave;
    std::int32_t m_pending = kPendingNone;
    // The file a load on the title's screen chose; empty: none.
    std::string m_chosenName;
    std::int32_t m_page = 0;
    std::int32_t m_hoveredSlot = -1;
    std::int32_t m_hoveredButton = 0;
    ScreenLayout m_layout{kCapacity};
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_common;
    std::array<CDirectDrawSurface, kSlots> m_thumbnails;
    std::array<CDirectDrawSurface, kSlots> m_infoLines;
    std::array<bool, kSlots> m_filled{};
    // Opened and not yet ended: its pictures are held.
};
