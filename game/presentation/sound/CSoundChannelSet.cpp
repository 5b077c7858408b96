/*
 * Keeps two banks of sound channels, one driven by the script and one by the system, and pairs
 * each script channel with a record. The script calls act on a channel and note the new state in
 * its record, from which RestoreRecords can later set the channels up again; system channels have
 * no record. The settings last given to ApplyVolumes are kept and applied again after each load,
 * with a channel's number deciding which category's level and mute it gets.
 */
#include "game/presentation/sound/CSoundChannelSet.h"

#include "engine/util/CLogFile.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>

int CopySoundName(std::string_view name, char (&out)[SoundRecord::kNameSize], const char* caller)
{
    // One byte is held back for the terminator, and the cut never splits a two-byte character, so
    // the kept part may be a byte shorter than the limit.
    const std::string_view kept = sjis::CutAtBoundary(name, SoundRecord::kNameSize - 1);
    // Clearing the whole array supplies the terminator and removes the rest of a longer old name.
    // It also means that name must not point into out.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, kept.data(), kept.size());
    if (kept.size() == name.size())
        return 1;
    EngineLog().Printf("%s ファイル名が長すぎるので %zu バイトに切りました: %s", caller, kept.size(), out);
    return 0;
}

CSoundChannelSet::CSoundChannelSet() { InitChannels(kScriptChannels); }

void CSoundChannelSet::SetServices(CSoundManager* manager, const FileBytesReader& reader)
{
    // Both loops walk the whole arrays, not just m_count, so a later change of the count finds its
    // channels already served.
    for (CSoundProcess& c : m_script) {
        c.SetSoundManager(manager);
        c.SetFileReader(reader);
    }
    for (CSoundProcess& c : m_system) {
        c.SetSoundManager(manager);
        c.SetFileReader(reader);
    }
}

SoundCategory CSoundChannelSet::ScriptCategory(int channel)
{
    // Channel 0 is Bgm, 1 to 6 are Se, and 7 upwards are Voice. The range is not checked here, so
    // callers must pass a valid number.
    if (channel == 0)
        return SoundCategory::Bgm;
    return channel <= 6 ? SoundCategory::Se : SoundCategory::Voice;
}

SoundCategory CSoundChannelSet::SystemCategory(int channel)
{
    if (channel <= 1)
        return SoundCategory::Bgm;
    return channel <= 3 ? SoundCategory::Se : SoundCategory::Voice;
}

CSoundProcess* CSoundChannelSet::GetScriptChannel(int channel)
{
    return ValidScript(channel) ? &m_script[channel] : nullptr;
}

CSoundProcess* CSoundChannelSet::GetSystemChannel(int channel)
{
    return channel >= 0 && channel < kSystemChannels ? &m_system[channel] : nullptr;
}

SoundRecord* CSoundChannelSet::GetRecord(int channel) { return ValidScript(channel) ? &m_records[channel] : nullptr; }

void CSoundChannelSet::ApplyChannel(CSoundProcess& channel, SoundCategory category, int muteAll)
{
    const SoundSettings& s = m_settings;
    channel.SetMasterMute(s.masterMute);
    channel.SetMasterVolume(LevelOfSetting(s.masterLevel));
    switch (category) {
    case SoundCategory::Bgm:
        // The condition groups as (muteAll || s.bgmMute) ? 1 : 0, so either flag alone mutes the
        // channel.
        channel.SetMute(muteAll || s.bgmMute ? 1 : 0);
        channel.SetCategoryVolume(LevelOfSetting(s.bgmLevel));
        break;
    case SoundCategory::Se:
        channel.SetMute(muteAll || s.seMute ? 1 : 0);
        channel.SetCategoryVolume(LevelOfSetting(s.seLevel));
        break;
    case SoundCategory::Voice:
        channel.SetMute(muteAll || s.voiceMute ? 1 : 0);
        channel.SetCategoryVolume(LevelOfSetting(s.voiceLevel));
        break;
    }
}

std::int32_t CSoundChannelSet::ApplyVolumes(const SoundSettings& settings)
{
    // The load functions pass m_settings itself to apply it again; the assignment then changes
    // nothing.
    m_settings = settings;
    for (int i = 0; i < m_count; ++i) {
        const SoundCategory category = ScriptCategory(i);
        int muteAll = m_settings.panic;
        // Mode 1 mutes the script's voice channels except 9, and mode 2 mutes them all. With mode
        // 1 and no panic, channel 8 gets muteAll 1 while channel 9 gets 0 and follows voiceMute
        // alone. System voice channels ignore the mode.
        if (category == SoundCategory::Voice &&
            ((m_settings.voiceMode == 1 && i != 9) || m_settings.voiceMode == 2))
            muteAll = 1;
        ApplyChannel(m_script[i], category, muteAll);
    }
    for (int i = 0; i < kSystemChannels; ++i)
        ApplyChannel(m_system[i], SystemCategory(i), m_settings.panic);
    // Read after the loop, so the level already reflects the new settings.
    return m_system[1].GetCombinedVolume();
}

void CSoundChannelSet::InitChannels(int count)
{
    // Every loop up to m_count relies on this clamp to stay inside the channel and record arrays.
    // The records are reset as a whole, also those past the count.
    m_count = std::clamp(count, 0, kScriptChannels);
    m_records.fill(SoundRecord{});
    m_records[0].loop = 1;
}

void CSoundChannelSet::ReleaseChannels()
{
    // Goes over all channels, including those past m_count, which may still hold a sound from a
    // time when the count was larger.
    for (CSoundProcess& c : m_script) {
        c.Release();
        c.End();
    }
    for (CSoundProcess& c : m_system)
        c.End();
}

int CSoundChannelSet::IsVoicePlaying()
{
    // A looping voice does not count, since it would never end by itself and a caller waiting for
    // 0 would wait forever.
    for (int i = 0; i < m_count; ++i)
        if (ScriptCategory(i) == SoundCategory::Voice && m_script[i].IsPlaying() && !m_script[i].IsLooping())
            return 1;
    return 0;
}

void CSoundChannelSet::StopVoiceChannels()
{
    // Looping voices are stopped too, although IsVoicePlaying passes them over. The records are
    // not changed.
    for (int i = 0; i < m_count; ++i)
        if (ScriptCategory(i) == SoundCategory::Voice)
            m_script[i].Stop();
}

int CSoundChannelSet::ScriptInit(int channel)
{
    if (!ValidScript(channel))
        return 0;
    m_script[channel].Release();
    m_records[channel] = SoundRecord{};
    return 1;
}

int CSoundChannelSet::ScriptInitAll()
{
    for (int i = 0; i < m_count; ++i)
        ScriptInit(i);
    return 1;
}

int CSoundChannelSet::ScriptLoad(int channel, std::string_view name)
{
    if (!ValidScript(channel))
        return 0;
    m_script[channel].LoadStream(name);
    // Gives the channel its master and category levels again after the load. This goes over all
    // channels, not only the loaded one.
    ApplyVolumes(m_settings);
    SoundRecord& r = m_records[channel];
    CopySoundName(name, r.fileName, "CSoundChannelSet::ScriptLoad");
    // Voice channels are numbered from 0 for the sink, so channel 7 is reported as 0 and channel 9
    // as 2. The sink gets the name as stored, possibly cut.
    if (ScriptCategory(channel) == SoundCategory::Voice && m_voiceSink)
        m_voiceSink(channel - 7, r.fileName);
    return 1;
}

int CSoundChannelSet::ScriptPlay(int channel, std::string_view name, int fade, std::uint32_t ms)
{
    if (!ScriptLoad(channel, name))
        return 0;
    CSoundProcess& c = m_script[channel];
    SoundRecord& r = m_records[channel];
    // The fade level is settled before Replay, so the sound does not start at a level left by an
    // earlier fade.
    if (fade)
        c.FadeIn(ms, 1);
    else
        c.SetFadeLevel(0);
    // A fade-in, too, means the channel is no longer faded out: a load of a
    // save made now must not silence it.
    r.fadedOut = 0;
    r.playing = 1;
    c.Replay();
    return 1;
}

int CSoundChannelSet::ScriptRun(int channel, RunAction action, int fade, std::uint32_t ms)
{
    if (!ValidScript(channel))
        return 0;
    CSoundProcess& c = m_script[channel];
    SoundRecord& r = m_records[channel];
    // Without a fade, any action, even a pause, takes back an earlier fade-out.
    if (!fade) {
        c.SetFadeLevel(0);
        r.fadedOut = 0;
    }
    switch (action) {
    case RunAction::Play:
        if (fade) {
            c.FadeIn(ms, 1);
            r.fadedOut = 0;
        }
        // A paused channel goes on from where it stopped; any other starts over.
        if (c.IsPaused())
            c.TogglePause();
        else
            c.Replay();
        r.playing = 1;
        r.paused = 0;
        break;
    case RunAction::Pause: {
        // Has to be read before the toggle, which flips it. A running channel gives 0 and is noted
        // as playing 0, paused 1; a paused one gives 1 and is noted as playing 1, paused 0.
        const int wasPaused = c.IsPaused();
        c.TogglePause();
        r.playing = wasPaused ? 1 : 0;
        r.paused = wasPaused ? 0 : 1;
        break;
    }
    case RunAction::Stop:
        if (fade) {
            c.FadeOutAndStop(ms, 1);
            // The record describes the state after the fade at once, while the sound may still be
            // heard.
            r.fadedOut = 1;
        } else {
            c.Stop();
        }
        r.playing = 0;
        r.paused = 0;
        break;
    }
    return 1;
}

int CSoundChannelSet::ScriptLoop(int channel, int loop)
{
    if (!ValidScript(channel))
        return 0;
    m_script[channel].SetLoop(loop);
    m_records[channel].loop = loop;
    return 1;
}

int CSoundChannelSet::ScriptPan(int channel, std::int32_t pan)
{
    if (!ValidScript(channel))
        return 0;
    m_script[channel].SetPan(pan);
    m_records[channel].pan = pan;
    return 1;
}

int CSoundChannelSet::ScriptMute(int channel, int mute)
{
    if (!ValidScript(channel))
        return 0;
    m_script[channel].SetMute(mute);
    m_records[channel].mute = mute;
    return 1;
}

int CSoundChannelSet::ScriptVolume(int channel, std::int32_t level, int timed, std::uint32_t ms)
{
    if (!ValidScript(channel))
        return 0;
    if (timed)
        m_script[channel].ChangeVolume(ms, level);
    else
        m_script[channel].SetVolume(level);
    // A timed change notes its final level right away, so a record saved halfway restores the
    // level the change was heading for.
    m_records[channel].volume = level;
    return 1;
}

int CSoundChannelSet::ScriptLoopPos(int channel, std::uint32_t ms)
{
    if (!ValidScript(channel))
        return 0;
    // A position of 0 switches the loop position off. The record stores the value as signed, and
    // RestoreRecords casts it back, so large values survive the round trip.
    m_script[channel].SetLoopPosition(ms != 0 ? 1 : 0, ms);
    m_records[channel].loopPosition = static_cast<std::int32_t>(ms);
    return 1;
}

int CSoundChannelSet::ScriptFade(int channel, int fadeIn, std::uint32_t ms)
{
    if (!ValidScript(channel))
        return 0;
    if (fadeIn) {
        m_script[channel].FadeIn(ms, 0);
        m_records[channel].fadedOut = 0;
    } else {
        m_script[channel].FadeOut(ms, 0);
        // Unlike a stop with fade, this leaves the playing flag alone: the channel counts as
        // running, only silent.
        m_records[channel].fadedOut = 1;
    }
    return 1;
}

void CSoundChannelSet::RestoreRecords(int count, const SoundRecord* records)
{
    // The array behind records must hold at least this many entries. Channels past the new count
    // are neither stopped nor changed.
    m_count = std::clamp(count, 0, kScriptChannels);
    for (int i = 0; i < m_count; ++i) {
        SoundRecord r = records[i];
        // A restored record may lack a terminator, and the name is read as a C string below.
        r.fileName[SoundRecord::kNameSize - 1] = '\0';
        m_records[i] = r;
        CSoundProcess& c = m_script[i];
        c.Stop();
        // A record without a name leaves its channel stopped, with the record still taken over.
        if (r.fileName[0] == '\0')
            continue;
        c.LoadStream(r.fileName);
        ApplyVolumes(m_settings);
        c.SetLoop(r.loop);
        c.SetMute(r.mute);
        c.SetVolume(r.volume);
        c.SetPan(r.pan);
        // Only looping sounds are started again. A sound that plays once is loaded and gets its
        // levels, but stays silent until the script runs it.
        if (r.loop != 1)
            continue;
        const std::uint32_t pos = static_cast<std::uint32_t>(r.loopPosition);
        c.SetLoopPosition(pos != 0 ? 1 : 0, pos);
        if (r.playing)
            c.Replay();
        if (r.paused)
            c.TogglePause();
        // Comes after the start, so a channel that was faded out runs on silently and a later
        // fade-in can bring it back.
        if (r.fadedOut)
            c.SetFadeLevel(CSoundProcess::kLevelMin);
    }
}

int CSoundChannelSet::PlaySystemSound(int channel, std::string_view name, int loop, std::uint32_t fadeMs)
{
    CSoundProcess* c = GetSystemChannel(channel);
    if (!c)
        return 0;
    c->LoadStream(name);
    ApplyVolumes(m_settings);
    if (fadeMs > 0)
        c->FadeIn(fadeMs, 1);
    c->Play(loop);
    return 1;
}

int CSoundChannelSet::StopSystemChannel(int channel, std::uint32_t fadeMs)
{
    CSoundProcess* c = GetSystemChannel(channel);
    if (!c)
        return 0;
    // The fade ends in a stop, so both branches leave the channel stopped, the first one only
    // after fadeMs.
    if (fadeMs)
        c->FadeOutAndStop(fadeMs, 1);
    else
        c->Stop();
    return 1;
}

std::uint32_t CSoundChannelSet::GetSystemChannelPos(int channel)
{
    CSoundProcess* c = GetSystemChannel(channel);
    if (!c || !c->IsLoaded())
        return 0;
    // A paused sound still reports its position. A 0 can therefore mean nothing loaded, stopped,
    // or standing at the very start.
    if (!c->IsPlaying() && !c->IsPaused())
        return 0;
    const double seconds = c->GetSoundBuffer().GetOgg().TellSeconds();
    // Turns seconds into whole milliseconds, dropping the fraction: 1.5 gives 1500. The test keeps
    // a negative value out of the unsigned conversion, where the result would be undefined.
    return seconds > 0 ? static_cast<std::uint32_t>(seconds * 1000) : 0;
}
