/*
 * Turns stored weather settings into running effects. Each start function passes the setting and
 * some fixed tuning values to SetParam, then starts the effect at the shared weather priority with
 * its running flag set. RestartWeather repeats this for the effects that are switched on, with the
 * screen filled at once.
 */
#include "game/presentation/weather/WeatherStart.h"

#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"

WeatherSettings DefaultWeatherSettings()
{
    WeatherSettings s{};
    // The values are on, amount, velocity, angle and randomness, so rain starts with 100 drops and
    // a spread of 5.
    s.rain = WeatherSetting{0, 100, 0, 0, 5};
    s.snow = WeatherSetting{0, 1000, 0, 0, 5};
    s.leaf = WeatherSetting{0, 300, 5, 10, 10};
    return s;
}

void StartRain(CEasyRain& rain, const WeatherSetting& s, CDirectDrawSurface* target, int now)
{
    // SetParam takes the angle before the velocity, the reverse of the order in WeatherSetting.
    rain.SetParam(s.amount, s.angle, s.velocity, s.randomness, 30);
    rain.Start(target, kWeatherPriority, now ? 1 : 0, 1);
}

void StartSnow(CEasySnow& snow, const WeatherSetting& s, CDirectDrawSurface* target, int now,
               const WeatherPictureLoader& load)
{
    // Without a loader the surfaces keep what they hold; snow neither draws nor moves while
    // picture 0 has no size.
    if (load) {
        load("雪.bmp", snow.GetPicture(0));
        load("雪2.bmp", snow.GetPicture(1));
        load("雪3.bmp", snow.GetPicture(2));
    }
    // The growth of 0.0 keeps each flake's depth constant during its fall.
    snow.SetParam(s.amount, s.angle, s.velocity, s.randomness, 50, 20, 0.0);
    snow.Start(target, kWeatherPriority, now ? 1 : 0, 1);
}

void StartLeaf(CEasyLeaf& leaf, const WeatherSetting& s, CDirectDrawSurface* target, int now,
               const WeatherPictureLoader& load)
{
    leaf.SetParam(s.amount, s.angle, s.velocity, s.randomness, 50, 80, 0.0, 0.2);
    leaf.Start(target, kWeatherPriority, now ? 1 : 0, 1);
    // The strips are described after the start, whose Init resets them.
    if (load) {
        load("chaha00.bmp", leaf.GetPicture(0));
        load("chaha01.bmp", leaf.GetPicture(1));
        load("chaha02.bmp", leaf.GetPicture(2));
    }
    leaf.SetImageInfo(0, 80, 64, 6, 4);
    leaf.SetImageInfo(1, 80, 80, 8, 5);
    leaf.SetImageInfo(2, 112, 48, 8, 6);
}

void RestartWeather(CEasyRain& rain, CEasySnow& snow, CEasyLeaf& leaf, const WeatherSettings& s,
                    CDirectDrawSurface* target, const WeatherPictureLoader& load)
{
    if (s.rain.on)
        StartRain(rain, s.rain, target, 1);
    if (s.snow.on)
        StartSnow(snow, s.snow, target, 1, load);
    if (s.leaf.on)
        StartLeaf(leaf, s.leaf, target, 1, load);
}
