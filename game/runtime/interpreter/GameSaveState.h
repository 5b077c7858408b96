// What CGameMain keeps for its save files and the settings file: where the
// installation lies, the CG-seen bits, the highlight list, and the saved
// sections whose live state other parts of the play own. Until those
// parts hold their state in CGameMain, a load keeps their sections here
// and the next save writes them back unchanged.
#pragma once

#include "game/runtime/save/CHighlightList.h"
#include "game/runtime/save/SaveSnapshot.h"
#include "game/runtime/interpreter/SettingsBlock.h"
#include "platform/file/File.h"

#include <functional>
#include <string>
#include <vector>

class CEventCgList;

struct GameSaveState {
    // The installation folder as a game path, ending in a separator ("save\"
    // and "sys\" are joined to it); empty: the current folder.
    std::string installPath;
    CEventCgList* eventCgList = nullptr;
    // 0 when variable.csv could not be read: the settings file is then not
    // written over.
    int variablesLoaded = 1;
    CgSeenBits cgSeen;
    CHighlightList highlights;
    // The local time a save records; replaceable in tests.
    std::function<SaveTime()> localTime;
    // The system calls of the atomic write; replaceable in tests.
    platform::FileWriteSteps writeSteps;

    // Sections held for their owners (see the Fill/Apply entry points).
    SavedChoiceMenu choices;
    SavedMaskMenu mask;
    std::vector<SavedImageObject> images;
    std::vector<SavedZoomView> zooms;
    std::array<SoundRecord, SaveSnapshot::kSoundChannels> sounds{};
    WeatherSettings weather{};

    // Every start of play begins with none of them.
    void ResetSections()
    {
        choices = SavedChoiceMenu{};
        mask = SavedMaskMenu{};
        images.clear();
        zooms.clear();
        sounds = {};
        weather = WeatherSettings{};
    }
};
