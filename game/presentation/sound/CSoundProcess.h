// One sound channel of the game: a task that owns one sound buffer and adds
// loading by name from the sound archive, four volume levels that multiply,
// two mute flags, pan, two ways of looping, fades and a timed volume change.
// Its phase 0 advances the fades and the volume change once per frame.
//
// Levels are hundredths of a decibel (0 full, -10000 silence) but combine
// as linear percentages: the settings sliders and the scenario's fades were
// tuned against that curve.
#pragma once

#include "engine/sound/CSoundBuffer.h"
#include "game/runtime/script/ArchiveFileReader.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CSoundManager;

class CSoundProcess : public CBaseTask {
public:
    static constexpr std::uint32_t kPriority = 0x90000000u;
    static constexpr std::size_t kNameSize = 260;
    static constexpr std::int32_t kLevelMin = -10000;
    static constexpr std::int32_t kPanMax = 10000;

    CSoundProcess();
    ~CSoundProcess() override;

    // Where Load finds the sound manager and the sound archive's files. The
    // channel set gives these to every channel; a channel without them
    // loads nothing.
    void SetSoundManager(CSoundManager* manager) { m_manager = manager; }
    void SetFileReader(FileBytesReader reader) { m_reader = std::move(reader); }

    // Reads the file and makes the buffer of kind (1 static, 2 stream).
    // 1 when the buffer was made; 0 when it could not be, or when the file
    // could not be read (the channel then keeps its old sound and state).
    int Load(std::string_view name, int kind);
    int LoadStream(std::string_view name) { return Load(name, CSoundBuffer::kStream); }

    int Play(int loop);
    int Replay() { return Play(m_bLoop); }
    int Stop();
    int TogglePause();
    int Release();
    void End();
    int Reset();

    int SetLoop(int flag);
    int SetLoopPosition(int mode, std::uint32_t ms);
    int SetPan(std::int32_t pan);
    int SetMasterVolume(std::int32_t level);
    int SetCategoryVolume(std::int32_t level);
    int SetVolume(std::int32_t level);
    int SetMasterMute(int flag);
    int SetMute(int flag);
    int SetFadeLevel(std::int32_t level);
    int FadeIn(std::uint32_t ms, int fromSilence);
    int FadeOut(std::uint32_t ms, int fromFull);
    int FadeOutAndStop(std::uint32_t ms, int fromFull);
    int ChangeVolume(std::uint32_t ms, std::int32_t target);

    int ApplyVolume();
    std::int32_t GetCombinedVolume() const;
    int IsPlaying();
    int IsPaused() const;
    int IsLooping() const;
    int IsLoaded() const { return m_buffer.GetBuffer() != nullptr; }

    int Update();
    // Phase 0: Update; 1 when the channel is loaded.
    int Process();

    CSoundBuffer& GetSoundBuffer() { return m_buffer; }
    const char* GetFileName() const { return m_fileName.data(); }
    std::int32_t GetMasterVolume() const { return m_masterLevel; }
    std::int32_t GetCategoryVolume() const { return m_categoryLevel; }
    std::int32_t GetVolume() const { return m_volumeLevel; }
    std::int32_t GetFadeLevel() const { return m_fadeLevel; }
    std::int32_t GetPan() const { return m_pan; }
    int GetMasterMute() const { return m_bMasterMute; }
    int GetMute() const { return m_bMute; }
    int GetPlayingFlag() const { return m_bPlaying; }
    int GetLoopFlag() const { return m_bLoop; }
    int GetLoopPositionMode() const { return m_bLoopPosMode; }
    std::uint32_t GetLoopPosition() const { return m_loopPosition; }
    int IsFadingIn() const { return m_bFadeIn; }
    int IsFadingOut() const { return m_bFadeOut; }
    int IsChanging() const { return m_bChange; }

private:
    void Phase0() { Process(); }
    void ApplyMute();
    static std::int32_t ClampLevel(std::int32_t level);

    CSoundManager* m_manager = nullptr;
    FileBytesReader m_reader;

    CSoundBuffer m_buffer;
    std::array<char, kNameSize> m_fileName{};
    std::int32_t m_masterLevel = 0;
    std::int32_t m_categoryLevel = 0;
    std::int32_t m_bMasterMute = 0;
    std::int32_t m_bMute = 0;
    std::int32_t m_pan = 0;
    std::int32_t m_volumeLevel = 0;
    std::int32_t m_bPlaying = 0;
    std::int32_t m_bLoopPosMode = 0;
    std::uint32_t m_loopPosition = 0;
    std::int32_t m_bLoop = 0;
    std::uint32_t m_fadeStart = 0;
    std::uint32_t m_fadeDuration = 0;
    std::int32_t m_bFadeIn = 0;
    std::int32_t m_bFadeOut = 0;
    std::int32_t m_bStopAfterFade = 0;
    std::int32_t m_fadeLevel = 0;
    std::int32_t m_fadeStartLevel = 0;
    std::int32_t m_changeFrom = 0;
    std::int32_t m_changeTo = 0;
    std::int32_t m_bChange = 0;
    std::uint32_t m_changeStart = 0;
    std::uint32_t m_changeDuration = 0;
};
