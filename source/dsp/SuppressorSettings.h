#pragma once

/** One snapshot of the user's settings, in the parameters' own units (percent, ms, Hz, dB). */
struct SuppressorSettings
{
    float depth = 50.0f;
    float sharpness = 50.0f;
    float sensitivity = 50.0f;
    float attackMs = 10.0f;
    float releaseMs = 150.0f;
    float lowFocusHz = 80.0f;
    float highFocusHz = 16000.0f;
    float link = 100.0f;
    float mix = 100.0f;
    float trimDb = 0.0f;
    bool delta = false;
    bool bypass = false;
};
