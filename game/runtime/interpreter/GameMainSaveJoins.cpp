// The saved sections of the picture, sound, weather and choice state, to
// and from the play's own state. The choice menus' records are kept as a
// load read them (the menus' flags and the hovered row are the live ones).
#include "game/runtime/interpreter/CGameMain.h"

#include "game/runtime/save/SavedObjects.h"

void CGameMain::FillSavedChoices(SavedChoiceMenu& choices, SavedMaskMenu& mask) const
{
    choices = m_save.choices;
    choices.open = m_choices.menu.open;
    choices.hovered = m_choices.menu.hoveredRow;
    mask = m_save.mask;
    mask.open = m_choices.mask.open;
}

void CGameMain::ApplySavedChoices(const SavedChoiceMenu& choices, const SavedMaskMenu& mask)
{
    m_save.choices = choices;
    m_save.mask = mask;
    m_choices.menu.open = choices.open ? 1 : 0;
    m_choices.menu.hoveredRow = choices.hovered;
    m_choices.mask.open = mask.open ? 1 : 0;
}

void CGameMain::FillSavedImages(std::vector<SavedImageObject>& images, std::vector<SavedZoomView>& zooms) const
{
    // A play without a picture layer (no picture services) keeps the
    // sections as a load read them, so a save after it loses nothing.
    if (!m_pictures.services.images) {
        images = m_save.images;
        zooms = m_save.zooms;
        return;
    }
    images.clear();
    zooms.clear();
    for (const ImageObject& o : m_pictures.images)
        images.push_back(StoreImageObject(o));
    for (const ZoomObject& z : m_pictures.zooms)
        zooms.push_back(StoreZoomView(z));
}

void CGameMain::ApplySavedImages(const std::vector<SavedImageObject>& images, const std::vector<SavedZoomView>& zooms)
{
    PictureLayer& p = m_pictures;
    CImageObjectManager* manager = p.services.images;
    if (!manager || !p.services.files || !p.services.anime) {
        m_save.images = images;
        m_save.zooms = zooms;
        return;
    }
    p.images.clear();
    p.zooms.clear();
    p.images.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ImageObject& o = p.images[i];
        o.surface = std::make_unique<CObjectSurface>(*p.services.files, *p.services.anime);
        RestoreImageObject(*manager, o, images[i]);
    }
    p.RebuildOrder();
    p.zooms.resize(zooms.size());
    for (std::size_t z = 0; z < zooms.size(); ++z)
        RestoreZoomView(*manager, p.zooms[z], zooms[z]);
    ComposeFrame(&p.frame);
}

void CGameMain::FillSavedSounds(std::array<SoundRecord, SaveSnapshot::kSoundChannels>& records) const
{
    CSoundChannelSet& channels = const_cast<CSoundChannelSet&>(m_media.channels);
    for (int i = 0; i < SaveSnapshot::kSoundChannels; ++i)
        if (const SoundRecord* r = channels.GetRecord(i))
            records[static_cast<std::size_t>(i)] = *r;
}

void CGameMain::ApplySavedSounds(const std::array<SoundRecord, SaveSnapshot::kSoundChannels>& records)
{
    RestoreSound(SaveSnapshot::kSoundChannels, records.data());
}

void CGameMain::FillSavedWeather(WeatherSettings& weather) const { weather = m_media.weather; }

void CGameMain::ApplySavedWeather(const WeatherSettings& weather) { RestoreWeather(weather); }
