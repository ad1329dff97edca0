#pragma once

/** The range of one numeric setting, in its own units, and its default. */
struct SettingRange
{
    float minimum;
    float maximum;
    float byDefault;
};

/** The ranges the parameters offer; the engine holds its settings inside them. */
namespace settingRanges
{
inline constexpr SettingRange depth { 0.0f, 100.0f, 50.0f };
inline constexpr SettingRange sharpness { 0.0f, 100.0f, 50.0f };
inline constexpr SettingRange sensitivity { 0.0f, 100.0f, 50.0f };
inline constexpr SettingRange attackMs { 1.0f, 200.0f, 10.0f };
inline constexpr SettingRange releaseMs { 20.0f, 1500.0f, 150.0f };
inline constexpr SettingRange lowFocusHz { 20.0f, 2000.0f, 80.0f };
inline constexpr SettingRange highFocusHz { 2000.0f, 20000.0f, 16000.0f };
inline constexpr SettingRange link { 0.0f, 100.0f, 100.0f };
inline constexpr SettingRange mix { 0.0f, 100.0f, 100.0f };
inline constexpr SettingRange trimDb { -24.0f, 12.0f, 0.0f };
} // namespace settingRanges

/** One snapshot of the user's settings, in the parameters' own units (percent, ms, Hz, dB). */
struct SuppressorSettings
{
    float depth = settingRanges::depth.byDefault;
    float sharpness = settingRanges::sharpness.byDefault;
    float sensitivity = settingRanges::sensitivity.byDefault;
    float attackMs = settingRanges::attackMs.byDefault;
    float releaseMs = settingRanges::releaseMs.byDefault;
    float lowFocusHz = settingRanges::lowFocusHz.byDefault;
    float highFocusHz = settingRanges::highFocusHz.byDefault;
    float link = settingRanges::link.byDefault;
    float mix = settingRanges::mix.byDefault;
    float trimDb = settingRanges::trimDb.byDefault;
    bool delta = false;
    bool bypass = false;
};

/**
    What the engine may safely use of a proposed snapshot: every finite value clamped into its
    range, and every NaN or infinity replaced by that field's value in lastGood. Hosts, files
    and automation can send anything; one NaN in the engine's state would silence it for good.
*/
SuppressorSettings sanitised (const SuppressorSettings& proposed, const SuppressorSettings& lastGood) noexcept;

/** Every field equal (a NaN equals nothing, so a snapshot holding one never counts as seen). */
inline bool sameValues (const SuppressorSettings& a, const SuppressorSettings& b) noexcept
{
    return a.depth == b.depth && a.sharpness == b.sharpness && a.sensitivity == b.sensitivity && a.attackMs == b.attackMs
           && a.releaseMs == b.releaseMs && a.lowFocusHz == b.lowFocusHz && a.highFocusHz == b.highFocusHz
           && a.link == b.link && a.mix == b.mix && a.trimDb == b.trimDb && a.delta == b.delta && a.bypass == b.bypass;
}
