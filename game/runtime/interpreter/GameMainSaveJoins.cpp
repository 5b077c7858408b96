// The saved sections of the picture, sound, weather and choice state. The
// play screen does not hold that state itself yet: a load keeps each
// section as read and the next save writes it back, so a save made after a
// load loses nothing. The menu flags and the hovered row are the live ones.
#include "game/runtime/interpreter/CGameMain.h"

void CGameMain::FillSavedChoices(SavedChoiceMenu& choices, SavedMaskMenu& mask) const
{
    choices = m_save.choices;
    choices.open = m_choiceOpen;
    choices.hovered = m_hoveredRow;
    mask = m_save.mask;
    mask.open = m_maskChoiceOpen;
}

void CGameMain::ApplySavedChoices(const SavedChoiceMenu& choices, const SavedMaskMenu& mask)
{
    m_save.choices = choices;
    m_save.mask = mask;
    m_choiceOpen = choices.open ? 1 : 0;
    m_hoveredRow = choices.hovered;
    m_maskChoiceOpen = mask.open ? 1 : 0;
}

void CGameMain::FillSavedImages(std::vector<SavedImageObject>& images, std::vector<SavedZoomView>& zooms) const
{
    images = m_save.images;
    zooms = m_save.zooms;
}

void CGameMain::ApplySavedImages(const std::vector<SavedImageObject>& images, const std::vector<SavedZoomView>& zooms)
{
    m_save.images = images;
    m_save.zooms = zooms;
}

void CGameMain::FillSavedSounds(std::array<SoundRecord, SaveSnapshot::kSoundChannels>& records) const
{
    records = m_save.sounds;
}

void CGameMain::ApplySavedSounds(const std::array<SoundRecord, SaveSnapshot::kSoundChannels>& records)
{
    m_save.sounds = records;
}

void CGameMain::FillSavedWeather(WeatherSettings& weather) const { weather = m_save.weather; }

void CGameMain::ApplySavedWeather(const WeatherSettings& weather) { m_save.weather = weather; }

// The play screen composes no picture layers of its own yet.
CDirectDrawSurface* CGameMain::GetFrameSurface() { return nullptr; }
