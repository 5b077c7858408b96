// What the interpreter keeps for its sound, movie and weather commands: the
// seventeen sound channels with their save records, the weather settings a
// save file keeps, the surface the current movie frame is copied into, and
// the movie and weather tasks it drives (the application's, not owned).
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/sound/CSoundChannelSet.h"
#include "game/presentation/weather/WeatherStart.h"

class CEasyLeaf;
class CEasyRain;
class CEasySnow;
class CMovieDxShow;

struct GameMainMedia {
    CSoundChannelSet channels;
    WeatherSettings weather = DefaultWeatherSettings();
    CDirectDrawSurface movieFrame;
    CMovieDxShow* movie = nullptr;
    CEasyRain* rain = nullptr;
    CEasySnow* snow = nullptr;
    CEasyLeaf* leaf = nullptr;
};
