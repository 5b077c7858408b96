#include "game/screens/config/CConfig.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/interpreter/SettingsBlock.h"
#include "game/screens/layout/ScreenMouse.h"

#include <algorithm>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// One option button: the word it sets and the value it stands for, where it
// lies, and its two looks in the button picture.
struct OptionButton {
    int word;
    int x, y, w, h;
    int sourceX, normalY, litY;
    std::int32_t value;
};

// In drawing order; the buttons of one group follow each other.
constexpr OptionButton kButtons[] = {
    {SettingsBlock::kWindowMode, 55, 110, 48, 24, 0, 0, 24, 0},
    {SettingsBlock::kWindowMode, 132, 110, 96, 24, 48, 0, 24, 1},
    {SettingsBlock::kRightClick, 55, 196, 128, 24, 144, 0, 24, 0},
    {SettingsBlock::kRightClick, 214, 196, 160, 24, 272, 0, 24, 2},
    {SettingsBlock::kRightClick, 400, 196, 96, 24, 432, 0, 24, 1},
    {SettingsBlock::kVoiceMode, 55, 284, 128, 24, 528, 0, 24, 0},
    {SettingsBlock::kVoiceMode, 204, 284, 128, 23, 656, 0, 24, 2},
    {SettingsBlock::kEffectsOff, 55, 370, 48, 23, 784, 0, 24, 0},
    {SettingsBlock::kEffectsOff, 135, 370, 48, 23, 832, 0, 24, 1},
    {SettingsBlock::kSkipUnread, 55, 456, 160, 24, 0, 48, 72, 0},
    {SettingsBlock::kSkipUnread, 224, 456, 160, 24, 160, 48, 72, 1},
    {SettingsBlock::kEditedOnly, 55, 542, 423, 23, 320, 48, 72, 1},
    {SettingsBlock::kEditedOnly, 55, 568, 423, 23, 0, 96, 120, 0},
};

// One slider: its row, its word and the mute word that hides it (-1 none).
struct Slider {
    int y;
    int word;
    int muteWord;
};

constexpr Slider kSliders[] = {
    {122, SettingsBlock::kTextRate, -1},
    {202, SettingsBlock::kAutoDelay, -1},
    {282, SettingsBlock::kMasterVolume, SettingsBlock::kMasterMute},
    {362, SettingsBlock::kBgmVolume, SettingsBlock::kBgmMute},
    {442, SettingsBlock::kVoiceVolume, SettingsBlock::kVoiceMute},
    {522, SettingsBlock::kSeVolume, SettingsBlock::kSeMute},
};

constexpr int kSliderMax = 10;
// The bar of value v lies at (0, (28 - v) * 8): value 10 at the top.
constexpr int kBarRowOfZero = 28;

// Edges count as inside; a rectangle without size holds nothing.
bool Inside(int x, int y, int left, int top, int w, int h)
{
    if (w <= 0 || h <= 0)
        return false;
    return left <= x && x <= left + w && top <= y && y <= top + h;
}

} // namespace

CConfig::CConfig() : CMenuScreen("CConfig", "CConfig::【コンフィグ】") {}

CConfig::~CConfig() = default;

std::int32_t CConfig::GetWorking(int word) const
{
    if (word < kFirstWord || word >= kFirstWord + kWordCount)
        return 0;
    return m_working[word - kFirstWord];
}

void CConfig::LoadResources()
{
    if (m_links.loadPicture) {
        if (!m_links.loadPicture(kButtonPicture, m_buttons))
            EngineLog().Printf("CConfig::Open %s を読めません", kButtonPicture);
        if (!m_links.loadPicture(kBackground, m_background))
            EngineLog().Printf("CConfig::Open %s を読めません", kBackground);
    }
    if (m_links.settings)
        std::copy_n(&m_links.settings->words[kFirstWord], kWordCount, m_working);
}

void CConfig::ReleaseResources()
{
    m_buttons.Release();
    m_background.Release();
}

void CConfig::Apply()
{
    if (m_links.settings)
        std::copy_n(m_working, kWordCount, &m_links.settings->words[kFirstWord]);
    if (m_links.setFullScreen)
        m_links.setFullScreen(Word(SettingsBlock::kWindowMode) != 1 ? 1 : 0);
    if (m_links.applyVolumes)
        m_links.applyVolumes();
}

void CConfig::Leaving()
{
    Apply();
    // The options stay for this run either way; only the next run would
    // lose them.
    if (!m_links.writeSystemData || m_links.writeSystemData() != 1)
        EngineLog().Printf("CConfig::Process 設定を option.dat に書けませんでした");
}

void CConfig::MousePosition(int& x, int& y) const
{
    x = y = 0;
    // While a question is open no control lights up or moves.
    if (DialogOpen())
        return;
    ScreenMouse::Read(m_links.mousePosition, x, y);
}

void CConfig::DrawButtons(CDirectDrawSurface* target, int x, int y)
{
    for (const OptionButton& b : kButtons) {
        std::int32_t& word = Word(b.word);
        const bool lit = Inside(x, y, b.x, b.y, b.w, b.h) || word == b.value;
        if (lit && m_click)
            word = b.value;
        target->Blt(b.x, b.y, b.w, b.h, &m_buttons, b.sourceX, lit ? b.litY : b.normalY, 1);
    }
}

void CConfig::DrawSliders(CDirectDrawSurface* target, int x, int y)
{
    for (const Slider& s : kSliders) {
        if (s.muteWord >= 0 && Word(s.muteWord) != 0)
            continue;
        std::int32_t& value = Word(s.word);
        if (m_held) {
            std::int32_t set = value;
            if (Inside(x, y, kZeroBoxX, s.y, kZeroBoxW, kBarH))
                set = 0;
            else if (Inside(x, y, kBarX, s.y, kBarW, kBarH))
                set = (x - 547) / 20;
            if (set != value) {
                value = set;
                // A level is heard as it moves.
                if (s.muteWord >= 0)
                    Apply();
            }
        }
        // A value from the settings file outside 0-10 would pick a picture
        // outside the eleven bars.
        const int shown = std::clamp<int>(value, 0, kSliderMax);
        target->Blt(kBarX, s.y, kBarW, kBarH, &m_buttons, 0, (kBarRowOfZero - shown) * kBarH, 1);
    }
}

void CConfig::Draw(CDirectDrawSurface* target)
{
    if (!target)
        return;
    int x = 0, y = 0;
    MousePosition(x, y);
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    DrawButtons(target, x, y);
    DrawSliders(target, x, y);
    if (m_click)
        Apply();
    m_click = 0;
}
