// What the extras screens (the CG gallery and the scene replay) ask of the
// game around them beyond the menu screens' common services. An empty link
// acts as an absent neighbour: nothing loaded, nothing seen, no music (the
// mouse alone falls back to the engine's).
#pragma once

#include <functional>
#include <string_view>

class CDirectDrawSurface;
class CVariableTable;
class ExtraList;
class ScreenLayout;

struct ExtrasScreenLinks {
    // A picture of the picture archive into surface; 1 loaded.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> loadPicture;
    // A layout file of the system archive into layout.
    std::function<void(ScreenLayout& layout, std::string_view name)> loadLayout;
    // A list file of the data archive into list.
    std::function<void(ExtraList& list, std::string_view name)> loadList;
    // The global flags that unlock entries (not owned); none: all locked.
    CVariableTable* variables = nullptr;
    // 1 when the event picture has been seen.
    std::function<int(std::string_view picture)> isCgSeen;
    // The mouse in screen coordinates; the engine's mouse when empty.
    std::function<void(int& x, int& y)> mousePosition;
    // System sound channel 0: the title music.
    std::function<int()> isMusicPlaying;
    std::function<void(std::string_view name)> playMusic; // looping, no fade
    std::function<void()> stopMusic;                      // at once
    // Play of a script without a save file, and its game mode.
    std::function<int(std::string_view script)> startGame;
    std::function<void(int mode)> setGameMode;
    std::function<void()> requestQuit;
    // The window menu's return item: 0 "タイトルに戻る(&T)", 1 "メニューに戻る(&M)";
    // and whether it can be chosen.
    std::function<void(int which)> setTitleMenuText;
    std::function<void(int enabled)> enableTitleMenu;
};
