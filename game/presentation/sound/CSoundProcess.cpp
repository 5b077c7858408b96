/*
 * Plays one sound per channel: Load fills the buffer and starts the task, Play and Stop drive it,
 * and Update moves the fades and the timed volume change along from the clock. Four levels
 * (master, category, fade, volume) are kept apart, and ApplyVolume multiplies them into the one
 * value the buffer gets. Levels and flags live in the object, not in the buffer, so setters called
 * with nothing loaded still store their value. Calls that need a buffer answer 0 without one.
 */
#include "game/presentation/sound/CSoundProcess.h"

#include "engine/sound/CSoundManager.h"
#include "engine/util/CLogFile.h"
#include "engine/util/EngineClock.h"
#include "platform/file/FilePath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A level as a percentage 0..100 (-10000 → 0, -5000 → 50, 0 → 100).
std::int32_t Percent(std::int32_t level) { return level / 100 + 100; }

// elapsed × 100 / duration without overflow for long durations; 0 for a
// duration of 0.
std::int32_t ElapsedPercent(std::uint32_t elapsed, std::uint32_t duration)
{
    // Update asks for the percentage before it compares elapsed with the duration, so a duration
    // of 0 does reach this point and would divide by zero.
    if (duration == 0)
        return 0;
    return static_cast<std::int32_t>(std::uint64_t(elapsed) * 100 / duration);
}

} // namespace

// Sets the phase but does not start the task; the first Load does that. Reset can run here because
// each step that touches the buffer checks IsLoaded first.
CSoundProcess::CSoundProcess()
{
    SetNames("CSoundProcess", "CSoundProcess");
    SetPhase(0, &CSoundProcess::Phase0);
    Reset();
}

CSoundProcess::~CSoundProcess() = default;

std::int32_t CSoundProcess::ClampLevel(std::int32_t level) { return std::clamp(level, kLevelMin, 0); }

int CSoundProcess::Load(std::string_view name, int kind)
{
    // The file is read into a local string so that a failed read leaves the old buffer untouched.
    std::string bytes;
    // Names come from the scenario: one that could name something outside
    // the archive's flat list is treated as missing.
    if (!platform::IsPlainDataName(name) || !m_reader || !m_reader(std::string(name), bytes)) {
        // The old sound keeps playing; the file access has said why.
        EngineLog().Printf("CSoundProcess::Load %.*s を読めませんでした", int(std::min<std::size_t>(name.size(), 259)),
                           name.data());
        return 0;
    }
    // From here the old sound is gone, even if CreateBuffer fails. The task start, the name and
    // the fade reset happen in both cases; only the answer tells them apart.
    m_buffer.Release();
    int made = 0;
    if (m_manager)
        made = m_manager->CreateBuffer(&m_buffer, reinterpret_cast<const BYTE*>(bytes.data()),
                                       static_cast<DWORD>(bytes.size()), static_cast<DWORD>(kind)) == 0 &&
                       IsLoaded()
                   ? 1
                   : 0;
    if (!IsLinked())
        Start(kPriority);

    const std::size_t n = std::min(name.size(), kNameSize - 1);
    std::memcpy(m_fileName.data(), name.data(), n);
    m_fileName[n] = '\0';
    // The 32 extra bytes hold the prefix, so a name of the full 259 bytes still fits.
    char description[kNameSize + 32];
    std::snprintf(description, sizeof description, "CSoundProcess::【♪】%s", m_fileName.data());
    CTask::SetName(description);
    // The fade level returns to full, so a sound loaded after a fade-out is not silent. The
    // master, category and volume levels carry over to the new buffer through ApplyVolume.
    m_fadeLevel = 0;
    m_fadeStartLevel = 0;
    m_bFadeIn = 0;
    m_bFadeOut = 0;
    ApplyVolume();
    return made;
}

int CSoundProcess::Play(int loop)
{
    if (!IsLoaded())
        return 0;
    // In loop-position mode the buffer is started with 0 and the loop point does the repeating.
    // The loop argument is still kept in m_bLoop, which Replay passes back in.
    if (m_bLoopPosMode) {
        m_buffer.SetLoopPoint(m_loopPosition);
        m_buffer.Play(0);
    } else {
        m_buffer.SetLoopPoint(0);
        m_buffer.Play(loop);
    }
    m_bPlaying = 1;
    m_bLoop = loop;
    // Load hands a new buffer only its volume, so a mute set before the load reaches it here.
    ApplyMute();
    return 1;
}

// Only pauses the buffer; the sound stays loaded and Play can start it again without another Load.
int CSoundProcess::Stop()
{
    if (!IsLoaded())
        return 0;
    m_buffer.Pause();
    m_bPlaying = 0;
    return 1;
}

int CSoundProcess::TogglePause()
{
    if (!IsLoaded())
        return 0;
    if (m_buffer.IsPaused()) {
        // Resumes with the buffer's own loop state, not m_bLoop, so a SetLoop made in the meantime
        // takes effect at the next Replay instead.
        m_buffer.Play(m_buffer.IsLoop());
        m_bPlaying = 1;
    } else {
        m_buffer.Pause();
        m_bPlaying = 0;
    }
    return 1;
}

int CSoundProcess::Release()
{
    if (!IsLoaded())
        return 0;
    m_buffer.Pause();
    m_bPlaying = 0;
    m_buffer.Release();
    return 1;
}

void CSoundProcess::End()
{
    Reset();
    if (IsLoaded()) {
        m_buffer.Pause();
        m_bPlaying = 0;
        m_buffer.Release();
    }
    CBaseTask::End();
}

// Level 0 is full, so this leaves the channel at full volume, not silent, and keeps the buffer
// loaded. The master and category levels and mutes go too; a caller that wants the settings in
// force must set them again.
int CSoundProcess::Reset()
{
    m_bMasterMute = 0;
    m_bMute = 0;
    ApplyMute();
    m_masterLevel = 0;
    m_categoryLevel = 0;
    ApplyVolume();
    m_fadeLevel = 0;
    m_fadeStartLevel = 0;
    m_bFadeIn = 0;
    m_bFadeOut = 0;
    m_bStopAfterFade = 0;
    m_pan = 0;
    if (IsLoaded())
        m_buffer.SetPan(0);
    m_volumeLevel = 0;
    ApplyVolume();
    m_bPlaying = 0;
    m_bLoopPosMode = 0;
    m_loopPosition = 0;
    m_bLoop = 0;
    m_fileName.fill('\0');
    return 1;
}

int CSoundProcess::SetLoop(int flag)
{
    m_bLoop = flag;
    return 1;
}

int CSoundProcess::SetLoopPosition(int mode, std::uint32_t ms)
{
    m_bLoopPosMode = mode;
    m_loopPosition = ms;
    return 1;
}

int CSoundProcess::SetPan(std::int32_t pan)
{
    // The clamped pan is stored even when no buffer is there to take it and the answer is 0.
    m_pan = std::clamp(pan, -kPanMax, kPanMax);
    if (!IsLoaded())
        return 0;
    m_buffer.SetPan(m_pan);
    return 1;
}

int CSoundProcess::SetMasterVolume(std::int32_t level)
{
    m_masterLevel = ClampLevel(level);
    ApplyVolume();
    return 1;
}

int CSoundProcess::SetCategoryVolume(std::int32_t level)
{
    m_categoryLevel = ClampLevel(level);
    ApplyVolume();
    return 1;
}

int CSoundProcess::SetVolume(std::int32_t level)
{
    m_volumeLevel = ClampLevel(level);
    ApplyVolume();
    return 1;
}

void CSoundProcess::ApplyMute()
{
    if (IsLoaded())
        m_buffer.SetMute(m_bMasterMute || m_bMute ? 1 : 0);
}

int CSoundProcess::SetMasterMute(int flag)
{
    m_bMasterMute = flag;
    ApplyMute();
    return 1;
}

int CSoundProcess::SetMute(int flag)
{
    m_bMute = flag;
    ApplyMute();
    return 1;
}

int CSoundProcess::SetFadeLevel(std::int32_t level)
{
    m_fadeLevel = ClampLevel(level);
    m_fadeStartLevel = m_fadeLevel;
    m_bFadeIn = 0;
    m_bFadeOut = 0;
    return 1;
}

// With fromSilence other than 1 the fade begins at the present fade level, so a fade-out cut short
// turns round without a jump. The new level is first heard at the next Update.
int CSoundProcess::FadeIn(std::uint32_t ms, int fromSilence)
{
    m_bFadeIn = 0;
    m_bFadeOut = 0;
    if (fromSilence == 1) {
        m_fadeLevel = kLevelMin;
        m_fadeStartLevel = kLevelMin;
    }
    m_fadeStartLevel = m_fadeLevel;
    m_fadeStart = timeGetTime();
    m_fadeDuration = ms;
    m_bFadeIn = 1;
    return 1;
}

int CSoundProcess::FadeOut(std::uint32_t ms, int fromFull)
{
    m_bFadeIn = 0;
    m_bFadeOut = 0;
    if (fromFull == 1) {
        m_fadeLevel = 0;
        m_fadeStartLevel = 0;
    }
    m_fadeStartLevel = m_fadeLevel;
    m_fadeStart = timeGetTime();
    m_fadeDuration = ms;
    m_bFadeOut = 1;
    m_bStopAfterFade = 0;
    return 1;
}

int CSoundProcess::FadeOutAndStop(std::uint32_t ms, int fromFull)
{
    FadeOut(ms, fromFull);
    // Must follow FadeOut, which clears this flag.
    m_bStopAfterFade = 1;
    return 1;
}

int CSoundProcess::ChangeVolume(std::uint32_t ms, std::int32_t target)
{
    if (!IsLoaded())
        return 0;
    m_changeFrom = m_volumeLevel;
    m_changeTo = ClampLevel(target);
    m_changeStart = timeGetTime();
    m_changeDuration = ms;
    m_bChange = 1;
    return 1;
}

// With master -5000, category -2000, fade 0 and volume -5000: 50 × 8000 / 100 = 4000, then 4000,
// then 2000, which gives -8000. One factor at -10000 makes the product 0 and the result silence.
// Percent drops the part below 100, so a level of -99 still counts as full; the category level
// alone enters undivided.
std::int32_t CSoundProcess::GetCombinedVolume() const
{
    std::int32_t v = Percent(m_masterLevel) * (m_categoryLevel + 10000) / 100;
    v = v * Percent(m_fadeLevel) / 100;
    v = v * Percent(m_volumeLevel) / 100;
    return v - 10000;
}

int CSoundProcess::ApplyVolume()
{
    if (!IsLoaded())
        return 0;
    // A muted buffer keeps silence and remembers the level for its unmute.
    m_buffer.SetVolume(GetCombinedVolume());
    return 1;
}

int CSoundProcess::IsPlaying() { return IsLoaded() ? m_buffer.IsPlaying() : 0; }

int CSoundProcess::IsPaused() const { return IsLoaded() ? m_buffer.IsPaused() : 0; }

// In loop-position mode Play starts the buffer with 0, so the buffer's own flag cannot answer for
// it.
int CSoundProcess::IsLooping() const
{
    if (!IsLoaded())
        return 0;
    return m_bLoopPosMode ? 1 : m_buffer.IsLoop();
}

int CSoundProcess::Update()
{
    if (!IsLoaded())
        return 0;
    const std::uint32_t now = timeGetTime();
    if (m_bFadeIn || m_bFadeOut) {
        // Unsigned subtraction stays right when timeGetTime wraps round to 0.
        const std::uint32_t elapsed = now - m_fadeStart;
        const std::int32_t pct = ElapsedPercent(elapsed, m_fadeDuration);
        if (m_bFadeIn) {
            if (elapsed < m_fadeDuration) {
                // From -10000 at 25 percent: -10000 + 2500 = -7500.
                m_fadeLevel = m_fadeStartLevel - m_fadeStartLevel * pct / 100;
            } else {
                m_fadeLevel = 0;
                m_bFadeIn = 0;
            }
            ApplyVolume();
        } else {
            bool ended = false;
            if (elapsed < m_fadeDuration) {
                // Covers the distance left to -10000: from -4000 at 50 percent, -4000 - 3000 =
                // -7000.
                m_fadeLevel = m_fadeStartLevel - (m_fadeStartLevel + 10000) * pct / 100;
            } else {
                m_fadeLevel = kLevelMin;
                m_bFadeOut = 0;
                ended = true;
            }
            // The silent level is set before Stop pauses the buffer.
            ApplyVolume();
            if (ended && m_bStopAfterFade)
                Stop();
        }
    }
    // The change moves m_volumeLevel and a fade moves m_fadeLevel, so both can run at once and
    // multiply. From -2000 to -6000 at 50 percent this sets -4000; a duration of 0 goes straight
    // to the target.
    if (m_bChange) {
        const std::uint32_t elapsed = now - m_changeStart;
        if (elapsed < m_changeDuration) {
            const std::int32_t pct = ElapsedPercent(elapsed, m_changeDuration);
            SetVolume(m_changeFrom + (m_changeTo - m_changeFrom) * pct / 100);
        } else {
            m_bChange = 0;
            SetVolume(m_changeTo);
        }
    }
    return 1;
}

int CSoundProcess::Process()
{
    Update();
    return IsLoaded();
}
