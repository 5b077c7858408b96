// The start-up settings: whether the game's writable files live in a data
// folder of their own. No settings dialog fills it, so the installation
// folder is always the data folder.
#pragma once

class CStartupSetting {
public:
    int UsesDataPath() const { return m_bUseDataPath; }

private:
    int m_bUseDataPath = 0;
};
