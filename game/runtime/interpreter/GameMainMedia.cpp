// The sound, movie and weather commands, the volumes of the settings block
// and the services the screens take from the sound channels.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/movie/CMovieDxShow.h"
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "platform/file/FilePath.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>

namespace {

// The sound words of the settings block.
constexpr int kMasterMute = 9;
constexpr int kBgmMute = 10;
constexpr int kVoiceMute = 11;
constexpr int kSeMute = 12;
constexpr int kMasterLevel = 15;
constexpr int kBgmLevel = 16;
constexpr int kVoiceLevel = 17;
constexpr int kSeLevel = 18;

// SoundDir's pans, as the scenario was written against them: "Left" is
// the positive side.
constexpr std::int32_t kPanLeft = 10000;
constexpr std::int32_t kPanRight = -10000;

constexpr int kMovieFrameWidth = 800;
constexpr int kMovieFrameHeight = 600;

// A duration of the script in milliseconds; a negative one is none.
std::uint32_t Milliseconds(std::int32_t value) { return value > 0 ? static_cast<std::uint32_t>(value) : 0u; }

} // namespace

void CGameMain::SetSoundServices(CSoundManager* manager, const FileBytesReader& reader)
{
    m_media.channels.SetServices(manager, reader);
}

// Each pointer may be null. The code here tests a task before using it, and the weather commands
// record their settings even when the task is absent.
void CGameMain::SetMediaTasks(CMovieDxShow* movie, CEasyRain* rain, CEasySnow* snow, CEasyLeaf* leaf)
{
    m_media.movie = movie;
    m_media.rain = rain;
    m_media.snow = snow;
    m_media.leaf = leaf;
}

void CGameMain::StartMedia()
{
    // A voice loaded on a page goes beside that page's backlog entry.
    m_media.channels.SetVoiceSink([this](int slot, const char* name) {
        // Only slots 0 to 2 have a place beside a page; a voice on another slot leaves no backlog
        // entry.
        if (slot < 0 || slot >= 3)
            return;
        // The sink holds this object, not a page, so m_backlogWrite is read when a voice loads and
        // the name lands on the page being written at that moment.
        char* to = m_backlogVoices[m_backlogWrite][slot];
        std::memset(to, 0, kVoiceNameSize);
        // At most kVoiceNameSize - 1 bytes are copied into the cleared field, so a long name is
        // cut but still terminated, and nothing of an earlier, longer name remains behind a short
        // one.
        std::strncpy(to, name, kVoiceNameSize - 1);
    });
    ApplyVolumes();
    InitSoundChannels(CSoundChannelSet::kScriptChannels);
    m_media.weather = DefaultWeatherSettings();
    // Released first so that media can be started a second time. The black fill is what DrawMovie
    // shows until a movie frame has been copied in.
    m_media.movieFrame.Release();
    m_media.movieFrame.Create(kMovieFrameWidth, kMovieFrameHeight, CDirectDrawSurface::kCapsSystemMemory,
                              m_surfaceFormat);
    m_media.movieFrame.Fill(0, 0, 0);
}

// Translates the settings words into SoundSettings and hands them to the channels in one go. Must
// be called again whenever those words change, since the channels get values and do not look at
// m_settings themselves.
void CGameMain::ApplyVolumes()
{
    const SettingsBlock& w = m_settings;
    SoundSettings s;
    s.masterMute = w[kMasterMute];
    s.masterLevel = w[kMasterLevel];
    s.bgmLevel = w[kBgmLevel];
    s.bgmMute = w[kBgmMute];
    s.seLevel = w[kSeLevel];
    s.seMute = w[kSeMute];
    s.voiceLevel = w[kVoiceLevel];
    s.voiceMute = w[kVoiceMute];
    s.voiceMode = w[SettingsBlock::kVoiceMode];
    // Asked afresh on each call; without the link the state counts as not panicking.
    s.panic = m_links.isPanicMode && m_links.isPanicMode() ? 1 : 0;
    const std::int32_t movieLevel = m_media.channels.ApplyVolumes(s);
    // The movie is not one of the sound channels, so it gets the level that the channel set worked
    // out from the same settings.
    if (m_media.movie)
        m_media.movie->SetVolume(movieLevel);
}

int CGameMain::IsVoicePlaying() { return m_media.channels.IsVoicePlaying(); }

void CGameMain::StopVoiceChannels() { m_media.channels.StopVoiceChannels(); }

void CGameMain::InitSoundChannels(int count) { m_media.channels.InitChannels(count); }

void CGameMain::ReleaseSoundChannels() { m_media.channels.ReleaseChannels(); }

CSoundProcess* CGameMain::GetSystemChannel(int channel) { return m_media.channels.GetSystemChannel(channel); }

int CGameMain::PlaySystemSound(int channel, std::string_view name, int loop, std::uint32_t fadeMs)
{
    return m_media.channels.PlaySystemSound(channel, name, loop, fadeMs);
}

int CGameMain::StopSystemChannel(int channel, std::uint32_t fadeMs)
{
    return m_media.channels.StopSystemChannel(channel, fadeMs);
}

std::uint32_t CGameMain::GetSystemChannelPos(int channel) { return m_media.channels.GetSystemChannelPos(channel); }

// Turns a script argument into a channel, with -1 for a number outside 0..kScriptChannels - 1.
// CmdSoundLoad and CmdSoundPlay stop at -1; the other sound commands hand it on, so the channel
// set has to accept it.
int CGameMain::SoundChannel(const std::string& text)
{
    const std::int32_t channel = Number(text);
    return channel >= 0 && channel < CSoundChannelSet::kScriptChannels ? channel : -1;
}

// Returns 1 for a usable name. Otherwise the script error shows at most 200 bytes of it, and the
// calling command returns kDone, so one bad name does not stop the script.
int CGameMain::PlainName(const char* command, const std::string& name)
{
    if (platform::IsPlainDataName(name))
        return 1;
    ScriptError(command, "ファイル名 %.200s は使えません", name.c_str());
    return 0;
}

// Sound.

int CGameMain::CmdSoundInit(const std::vector<std::string>& a)
{
    // The word is tested before the argument is read as a number, because it names no single
    // channel.
    if (sjis::EqualsNoCase(Arg(a, 0), "ALL")) {
        m_media.channels.ScriptInitAll();
        return kDone;
    }
    m_media.channels.ScriptInit(SoundChannel(Arg(a, 0)));
    return kDone;
}

int CGameMain::CmdSoundLoad(const std::vector<std::string>& a)
{
    const int channel = SoundChannel(Arg(a, 0));
    // The channel is tested first, so a command with a bad channel ends quietly and its file name
    // is neither checked nor reported.
    if (channel < 0 || !PlainName("SoundLoad", Arg(a, 1)))
        return kDone;
    m_media.channels.ScriptLoad(channel, Arg(a, 1));
    return kDone;
}

int CGameMain::CmdSoundPlay(const std::vector<std::string>& a)
{
    const int channel = SoundChannel(Arg(a, 0));
    if (channel < 0 || !PlainName("SoundPlay", Arg(a, 1)))
        return kDone;
    // A negative fade time means no fade time: -500 becomes 0, while 1500 is passed on as it
    // stands.
    m_media.channels.ScriptPlay(channel, Arg(a, 1), script_args::Switch(Arg(a, 2)) ? 1 : 0,
                                Milliseconds(Number(Arg(a, 3))));
    return kDone;
}

// Picks the action from the second argument, ignoring case. An unknown word returns before the
// channel is touched, so action is set on every path that reaches ScriptRun.
int CGameMain::CmdSoundRun(const std::vector<std::string>& a)
{
    const std::string& what = Arg(a, 1);
    CSoundChannelSet::RunAction action;
    if (sjis::EqualsNoCase(what, "Play"))
        action = CSoundChannelSet::RunAction::Play;
    else if (sjis::EqualsNoCase(what, "Pause"))
        action = CSoundChannelSet::RunAction::Pause;
    else if (sjis::EqualsNoCase(what, "Stop"))
        action = CSoundChannelSet::RunAction::Stop;
    else
        return kDone;
    m_media.channels.ScriptRun(SoundChannel(Arg(a, 0)), action, script_args::Switch(Arg(a, 2)) ? 1 : 0,
                               Milliseconds(Number(Arg(a, 3))));
    return kDone;
}

int CGameMain::CmdSoundLoop(const std::vector<std::string>& a)
{
    // Only OFF ends looping; every other word turns it on. This differs from SoundPlay and
    // SoundMute, which read their flag through script_args::Switch.
    m_media.channels.ScriptLoop(SoundChannel(Arg(a, 0)), sjis::EqualsNoCase(Arg(a, 1), "OFF") ? 0 : 1);
    return kDone;
}

int CGameMain::CmdSoundDir(const std::vector<std::string>& a)
{
    const std::string& side = Arg(a, 1);
    // A word other than Left or Right puts the sound back in the middle, at pan 0.
    const std::int32_t pan = sjis::EqualsNoCase(side, "Left")    ? kPanLeft
                             : sjis::EqualsNoCase(side, "Right") ? kPanRight
                                                                 : 0;
    m_media.channels.ScriptPan(SoundChannel(Arg(a, 0)), pan);
    return kDone;
}

int CGameMain::CmdSoundMute(const std::vector<std::string>& a)
{
    m_media.channels.ScriptMute(SoundChannel(Arg(a, 0)), script_args::Switch(Arg(a, 1)) ? 1 : 0);
    return kDone;
}

int CGameMain::CmdSoundVolume(const std::vector<std::string>& a)
{
    // The channel keeps its level within -10000..0; the record keeps what
    // the script said, as saves always have.
    const std::int32_t level = Number(Arg(a, 1));
    // A time given, even 0, makes it a change that the channel's own step
    // completes.
    const int timed = a.size() >= 3 ? 1 : 0;
    // The argument count decides, not the value. With -600 alone the level is set with timed 0 and
    // time 0; with -600 and 500 it is a timed change over 500 ms; with -600 and 0 it is still
    // timed, over 0 ms. a[2] is read only when it exists.
    m_media.channels.ScriptVolume(SoundChannel(Arg(a, 0)), level, timed, timed ? Milliseconds(Number(a[2])) : 0);
    return kDone;
}

int CGameMain::CmdSoundLoopPos(const std::vector<std::string>& a)
{
    m_media.channels.ScriptLoopPos(SoundChannel(Arg(a, 0)), Milliseconds(Number(Arg(a, 1))));
    return kDone;
}

int CGameMain::CmdSoundFade(const std::vector<std::string>& a)
{
    // Only In gives a fade in; any other word is taken as a fade out.
    m_media.channels.ScriptFade(SoundChannel(Arg(a, 0)), sjis::EqualsNoCase(Arg(a, 1), "In") ? 1 : 0,
                                Milliseconds(Number(Arg(a, 2))));
    return kDone;
}

// Movie.

int CGameMain::CmdImageMovieLoad(const std::vector<std::string>& a)
{
    const std::string& name = Arg(a, 0);
    // Without a movie task the command is simply done, and the name is not even checked.
    if (!m_media.movie || !PlainName("ImageMovieLoad", name))
        return kDone;
    // The movie is started with movieFrame as its surface, the one DrawMovie later copies to the
    // screen. kMovie is returned only when Play succeeds; every failure gives kDone, so the script
    // goes on without the movie.
    if (!m_media.movie->Play("movie\\" + name, 0, &m_media.movieFrame))
        return kDone;
    m_media.movie->SetSkippable(1);
    return kMovie;
}

// Accepts any arguments and does nothing, so a script that uses such a command carries on.
int CGameMain::CmdImageMovieIgnored(const std::vector<std::string>&) { return kDone; }

// Returns 1 whenever a movie is being waited for and there is a target, even if no new picture
// arrived; the frame copied last is then drawn again. A 640x480 frame covers only the top left
// 640x480 of the screen, and a frame surface of width 0 draws nothing.
int CGameMain::DrawMovie(CDirectDrawSurface* target)
{
    if (!m_movieWait || !target)
        return 0;
    if (m_media.movie)
        m_media.movie->BlitToSurface(&m_media.movieFrame, 0, 0, kMovieFrameWidth, kMovieFrameHeight, 0, 0);
    // The frame surface has the movie's own size, which may be smaller
    // than the screen; what it does not cover keeps what lies beneath.
    if (m_media.movieFrame.GetWidth() > 0)
        target->Blt(0, 0, std::min(kMovieFrameWidth, m_media.movieFrame.GetWidth()),
                    std::min(kMovieFrameHeight, m_media.movieFrame.GetHeight()), &m_media.movieFrame, 0, 0, 0);
    return 1;
}

// Weather.

WeatherPictureLoader CGameMain::WeatherLoader()
{
    // The link is looked up when a picture is wanted, not when the loader is made. Without a link
    // or a surface the call does nothing. The loader holds a plain pointer to this object and must
    // not outlive it.
    return [this](std::string_view name, CDirectDrawSurface* surface) {
        if (surface && m_links.loadPicture)
            m_links.loadPicture(name, *surface);
    };
}

void CGameMain::RestartWeather()
{
    // Needs all three tasks; if one is missing, none is restarted. The leading :: is required,
    // because the member of the same name would otherwise hide the free function.
    if (m_media.rain && m_media.snow && m_media.leaf)
        ::RestartWeather(*m_media.rain, *m_media.snow, *m_media.leaf, m_media.weather, m_target, WeatherLoader());
}

// The volumes are applied after the records, so that restored channels follow the player's present
// settings.
void CGameMain::RestoreSound(int count, const SoundRecord* records)
{
    m_media.channels.RestoreRecords(count, records);
    ApplyVolumes();
}

// Takes over the saved settings whole, ends the effects the save had off, then lets RestartWeather
// bring up the rest from the same settings.
void CGameMain::RestoreWeather(const WeatherSettings& settings)
{
    m_media.weather = settings;
    // An effect running now that the saved play did not have must not
    // carry over into it.
    if (!settings.rain.on && m_media.rain && m_media.rain->IsLinked())
        m_media.rain->End();
    if (!settings.snow.on && m_media.snow && m_media.snow->IsLinked())
        m_media.snow->End();
    if (!settings.leaf.on && m_media.leaf && m_media.leaf->IsLinked())
        m_media.leaf->End();
    RestartWeather();
}

// Ends the tasks only. The on flags in m_media.weather stay as they were, so the settings alone do
// not tell whether an effect is running.
void CGameMain::EndWeather()
{
    if (m_media.rain && m_media.rain->IsLinked())
        m_media.rain->End();
    if (m_media.snow && m_media.snow->IsLinked())
        m_media.snow->End();
    if (m_media.leaf && m_media.leaf->IsLinked())
        m_media.leaf->End();
}

int CGameMain::CmdEasyRain(const std::vector<std::string>& a)
{
    // A reference into the kept settings, so the new on flag is recorded even when there is no
    // rain task to carry it out.
    WeatherSetting& s = m_media.weather.rain;
    s.on = script_args::Switch(Arg(a, 0)) ? 1 : 0;
    if (!m_media.rain)
        return kDone;
    // Now is compared exactly, case included, unlike the words of the sound commands; NOW would
    // give 0. It matters only when the effect is being switched on.
    if (s.on)
        StartRain(*m_media.rain, s, m_target, Arg(a, 1) == "Now" ? 1 : 0);
    else
        m_media.rain->End();
    return kDone;
}

int CGameMain::CmdEasyRainPow(const std::vector<std::string>& a)
{
    // The value is stored first and then passed to the task. The stored one is what StartRain
    // receives later, so a script may set the amount before it switches the rain on.
    m_media.weather.rain.amount = Number(Arg(a, 0));
    if (m_media.rain)
        m_media.rain->SetNum(m_media.weather.rain.amount);
    return kDone;
}

int CGameMain::CmdEasyRainSpeed(const std::vector<std::string>& a)
{
    // Stored as the script gave it, with no limit applied here; the same holds for the other
    // numbers of the weather commands.
    m_media.weather.rain.velocity = Number(Arg(a, 0));
    if (m_media.rain)
        m_media.rain->SetVelocity(m_media.weather.rain.velocity);
    return kDone;
}

int CGameMain::CmdEasyRainAngle(const std::vector<std::string>& a)
{
    m_media.weather.rain.angle = Number(Arg(a, 0));
    if (m_media.rain)
        m_media.rain->SetAngle(m_media.weather.rain.angle);
    return kDone;
}

int CGameMain::CmdEasyRainRand(const std::vector<std::string>& a)
{
    // The setting called randomness is what the task takes as its spread.
    m_media.weather.rain.randomness = Number(Arg(a, 0));
    if (m_media.rain)
        m_media.rain->SetSpread(m_media.weather.rain.randomness);
    return kDone;
}

int CGameMain::CmdEasySnow(const std::vector<std::string>& a)
{
    WeatherSetting& s = m_media.weather.snow;
    s.on = script_args::Switch(Arg(a, 0)) ? 1 : 0;
    if (!m_media.snow)
        return kDone;
    // Snow and leaves are also given the picture loader; rain is started without one.
    if (s.on)
        StartSnow(*m_media.snow, s, m_target, Arg(a, 1) == "Now" ? 1 : 0, WeatherLoader());
    else
        m_media.snow->End();
    return kDone;
}

int CGameMain::CmdEasySnowPow(const std::vector<std::string>& a)
{
    m_media.weather.snow.amount = Number(Arg(a, 0));
    if (m_media.snow)
        m_media.snow->SetNum(m_media.weather.snow.amount);
    return kDone;
}

int CGameMain::CmdEasySnowSpeed(const std::vector<std::string>& a)
{
    m_media.weather.snow.velocity = Number(Arg(a, 0));
    if (m_media.snow)
        m_media.snow->SetVelocity(m_media.weather.snow.velocity);
    return kDone;
}

// Changes only the snow's angle; each effect has its own WeatherSetting, so rain and leaves keep
// theirs.
int CGameMain::CmdEasySnowAngle(const std::vector<std::string>& a)
{
    m_media.weather.snow.angle = Number(Arg(a, 0));
    if (m_media.snow)
        m_media.snow->SetAngle(m_media.weather.snow.angle);
    return kDone;
}

int CGameMain::CmdEasySnowRand(const std::vector<std::string>& a)
{
    m_media.weather.snow.randomness = Number(Arg(a, 0));
    if (m_media.snow)
        m_media.snow->SetSpread(m_media.weather.snow.randomness);
    return kDone;
}

int CGameMain::CmdEasyLeaf(const std::vector<std::string>& a)
{
    // Switching off changes only the on flag. Amount, velocity, angle and randomness stay, and the
    // next start uses them again.
    WeatherSetting& s = m_media.weather.leaf;
    s.on = script_args::Switch(Arg(a, 0)) ? 1 : 0;
    if (!m_media.leaf)
        return kDone;
    if (s.on)
        StartLeaf(*m_media.leaf, s, m_target, Arg(a, 1) == "Now" ? 1 : 0, WeatherLoader());
    else
        m_media.leaf->End();
    return kDone;
}

int CGameMain::CmdEasyLeafPow(const std::vector<std::string>& a)
{
    // Works whether or not the leaves are falling: the setting keeps the value for the next
    // StartLeaf, and the task gets it at once.
    m_media.weather.leaf.amount = Number(Arg(a, 0));
    if (m_media.leaf)
        m_media.leaf->SetNum(m_media.weather.leaf.amount);
    return kDone;
}

int CGameMain::CmdEasyLeafSpeed(const std::vector<std::string>& a)
{
    m_media.weather.leaf.velocity = Number(Arg(a, 0));
    if (m_media.leaf)
        m_media.leaf->SetVelocity(m_media.weather.leaf.velocity);
    return kDone;
}

int CGameMain::CmdEasyLeafAngle(const std::vector<std::string>& a)
{
    m_media.weather.leaf.angle = Number(Arg(a, 0));
    if (m_media.leaf)
        m_media.leaf->SetAngle(m_media.weather.leaf.angle);
    return kDone;
}

int CGameMain::CmdEasyLeafRand(const std::vector<std::string>& a)
{
    // Stored before the task is tested, so the setting is there for a restart even if no leaf task
    // was given.
    m_media.weather.leaf.randomness = Number(Arg(a, 0));
    if (m_media.leaf)
        m_media.leaf->SetSpread(m_media.weather.leaf.randomness);
    return kDone;
}
