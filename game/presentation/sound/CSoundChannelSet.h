// The game's seventeen sound channels and what the play keeps of them: ten
// script channels (0 music, 1-6 effects, 7-9 voices) with their save
// records, and seven system channels for the screens (0-1 music, 2-3
// effects, 4-6 voices). The interpreter owns one; its sound commands parse
// their arguments and call the Script* operations, which keep the records
// in step with the channels.
#pragma once

#include "game/presentation/sound/CSoundProcess.h"
#include "game/presentation/sound/SoundRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

class CSoundManager;

enum class SoundCategory { Bgm, Se, Voice };

// The sound words of the settings, as the settings block holds them: levels
// 0..10 (10 full), mutes as flags; voice mode 1 keeps only voice channel 9,
// 2 mutes every voice; panic mutes everything.
struct SoundSettings {
    std::int32_t masterMute = 0;
    std::int32_t masterLevel = 10;
    std::int32_t bgmLevel = 10;
    std::int32_t bgmMute = 0;
    std::int32_t seLevel = 10;
    std::int32_t seMute = 0;
    std::int32_t voiceLevel = 10;
    std::int32_t voiceMute = 0;
    std::int32_t voiceMode = 0;
    std::int32_t panic = 0;
};

class CSoundChannelSet {
public:
    static constexpr int kScriptChannels = 10;
    static constexpr int kSystemChannels = 7;

    enum class RunAction { Play, Pause, Stop };

    // Receives the voices of the page for the backlog: slot 0-2 (channels
    // 7-9) and the name, cut to 31 bytes.
    using VoiceSink = std::function<void(int slot, const char* name)>;

    CSoundChannelSet();

    // The sound manager and the reader of the sound archive, for every
    // channel.
    void SetServices(CSoundManager* manager, const FileBytesReader& reader);
    void SetVoiceSink(VoiceSink sink) { m_voiceSink = std::move(sink); }

    static SoundCategory ScriptCategory(int channel);
    static SoundCategory SystemCategory(int channel);
    // A settings level 0..10 as a channel level: (s - 10) × 1000.
    static std::int32_t LevelOfSetting(std::int32_t setting) { return (setting - 10) * 1000; }

    CSoundProcess* GetScriptChannel(int channel);
    CSoundProcess* GetSystemChannel(int channel);
    SoundRecord* GetRecord(int channel);
    int GetChannelCount() const { return m_count; }

    // Gives every channel its master and category levels and mutes; the
    // settings are kept for the loads that follow. Answers the combined
    // volume of system channel 1, the level the movie plays at.
    std::int32_t ApplyVolumes(const SoundSettings& settings);
    const SoundSettings& GetSettings() const { return m_settings; }

    // Channels in use = count (1..10); every record cleared, record 0 looping.
    void InitChannels(int count);
    // Releases and ends the script channels, then ends the system channels.
    void ReleaseChannels();
    // 1 when a script channel in use of the voice category plays and does
    // not loop.
    int IsVoicePlaying();
    void StopVoiceChannels();

    // The sound commands, arguments parsed. A channel outside 0-9 does
    // nothing; each answers 1 when it acted on a channel.
    int ScriptInit(int channel);
    int ScriptInitAll();
    int ScriptLoad(int channel, std::string_view name);
    int ScriptPlay(int channel, std::string_view name, int fade, std::uint32_t ms);
    int ScriptRun(int channel, RunAction action, int fade, std::uint32_t ms);
    int ScriptLoop(int channel, int loop);
    int ScriptPan(int channel, std::int32_t pan);
    int ScriptMute(int channel, int mute);
    // timed 0: at once; else a change over ms (0 reaches it at the next update).
    int ScriptVolume(int channel, std::int32_t level, int timed, std::uint32_t ms);
    int ScriptLoopPos(int channel, std::uint32_t ms);
    int ScriptFade(int channel, int fadeIn, std::uint32_t ms);

    // A save file's channel count and records put back (at most 10): each
    // channel stopped; a named file loaded with the record's settings, and
    // for a looping record its loop position, play, pause and faded-out
    // silence.
    void RestoreRecords(int count, const SoundRecord* records);

    // The screens' channels. Each answers 0 for a channel outside 0-6.
    int PlaySystemSound(int channel, std::string_view name, int loop, std::uint32_t fadeMs);
    int StopSystemChannel(int channel, std::uint32_t fadeMs);
    // The Ogg Vorbis position in milliseconds while the channel plays or
    // is paused, else 0.
    std::uint32_t GetSystemChannelPos(int channel);

private:
    bool ValidScript(int channel) const { return channel >= 0 && channel < kScriptChannels; }
    void ApplyChannel(CSoundProcess& channel, SoundCategory category, int muteAll);

    std::array<CSoundProcess, kScriptChannels> m_script;
    std::array<CSoundProcess, kSystemChannels> m_system;
    std::array<SoundRecord, kScriptChannels> m_records{};
    int m_count = kScriptChannels;
    SoundSettings m_settings;
    VoiceSink m_voiceSink;
};
