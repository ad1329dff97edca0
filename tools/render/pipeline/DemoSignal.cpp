#include "pipeline/DemoSignal.h"

#include <cmath>

namespace
{
/** A band-pass biquad (0 dB at its centre), direct form I. */
struct Resonator
{
    Resonator (double hz, double q, double rate)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    const int length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (20261215);
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (int ch = 0; ch < 2; ++ch)
    {
        Resonator ringLow (2500.0, 45.0, sampleRate), ringHigh (4200.0, 60.0, sampleRate);
        double noiseState = 0.0, whistlePhase = 0.0;
        auto* out = buffer.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;

            // Soft noise, tilted down by a one-pole low-pass.
            noiseState += 0.15 * ((random.nextDouble() * 2.0 - 1.0) - noiseState);
            const double noise = 0.25 * noiseState;

            // A 110 Hz tone with 30 harmonics falling as 1/k, slightly detuned between channels.
            double tone = 0.0;
            const double f0 = 110.0 * (ch == 0 ? 1.0 : 1.002);
            for (int k = 1; k <= 30 && k * f0 < sampleRate * 0.45; ++k)
                tone += std::sin (twoPi * k * f0 * t) / k;
            tone *= 0.08 * (0.6 + 0.4 * std::sin (twoPi * 0.5 * t));

            // Two narrow peaks that ring on whatever passes through them.
            const double excitation = tone + noise;
            const double rings = 9.0 * ringLow.process (excitation) + 12.0 * ringHigh.process (excitation);

            // A whistle sweeping 3 to 7 kHz, 1.5 s on and 0.5 s off.
            const double sweepHz = 3000.0 * std::pow (7.0 / 3.0, t / seconds);
            whistlePhase += twoPi * sweepHz / sampleRate;
            const double gate = std::fmod (t, 2.0) < 1.5 ? 1.0 : 0.0;
            const double whistle = 0.05 * gate * std::sin (whistlePhase);

            out[i] = static_cast<float> (tone + noise + rings + whistle);
        }
    }

    const auto peak = buffer.getMagnitude (0, length);
    if (peak > 0.0f)
        buffer.applyGain (0.7f / peak); // about -3 dBFS
    return buffer;
}
