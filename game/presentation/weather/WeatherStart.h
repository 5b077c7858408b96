// Starting the weather as the play does it: the parameters the game passes
// beside the script's settings, the pictures and the sprite strips. The
// weather commands call these when an effect is switched on, and loading a
// save calls RestartWeather, so a restored effect gets its pictures too.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class CDirectDrawSurface;
class CEasyLeaf;
class CEasyRain;
class CEasySnow;

// One effect's group of the play's weather settings (stored in saves).
struct WeatherSetting {
    std::int32_t on;
    std::int32_t amount;
    std::int32_t velocity;
    std::int32_t angle;
    std::int32_t randomness;
};
static_assert(sizeof(WeatherSetting) == 20);

// The three groups: rain, snow, leaves.
struct WeatherSettings {
    WeatherSetting rain;
    WeatherSetting snow;
    WeatherSetting leaf;
};
static_assert(sizeof(WeatherSettings) == 60);

// The defaults at every start of play (all off).
WeatherSettings DefaultWeatherSettings();

// Loads a picture of the picture archive into a surface (the game's file
// access LoadSurface).
using WeatherPictureLoader = std::function<void(std::string_view name, CDirectDrawSurface* surface)>;

inline constexpr std::uint32_t kWeatherPriority = 0xA0000000u;

// Each: the settings given to the effect, then started on target at the
// weather priority, filled at once when now is 1.
void StartRain(CEasyRain& rain, const WeatherSetting& s, CDirectDrawSurface* target, int now);
void StartSnow(CEasySnow& snow, const WeatherSetting& s, CDirectDrawSurface* target, int now,
               const WeatherPictureLoader& load);
void StartLeaf(CEasyLeaf& leaf, const WeatherSetting& s, CDirectDrawSurface* target, int now,
               const WeatherPictureLoader& load);

// After a load: every effect whose on flag is set starts again at once.
void RestartWeather(CEasyRain& rain, CEasySnow& snow, CEasyLeaf& leaf, const WeatherSettings& s,
                    CDirectDrawSurface* target, const WeatherPictureLoader& load);
