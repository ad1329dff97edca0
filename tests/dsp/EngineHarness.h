#pragma once

#include "engine/ResonanceSuppressor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

/** Runs whole signals through an engine in blocks of a chosen pattern, as a host would. */
struct EngineHarness
{
    using BlockSizes = std::function<int (int blockIndex)>;

    static BlockSizes fixed (int size)
    {
        return [size] (int) { return size; };
    }

    static BlockSizes randomUpTo (int largest, unsigned seed)
    {
        auto rng = std::make_shared<std::mt19937> (seed);
        return [rng, largest] (int) { return std::uniform_int_distribution<int> (1, largest) (*rng); };
    }

    static SuppressorSettings settingsWith (const std::function<void (SuppressorSettings&)>& change)
    {
        SuppressorSettings s;
        change (s);
        return s;
    }

    /** Processes in place, stereo when right is non-empty; settings are re-sent before every block. */
    static void run (ResonanceSuppressor& engine, const SuppressorSettings& settings, std::vector<float>& left,
                     std::vector<float>* right, const BlockSizes& blockSizes)
    {
        const int total = static_cast<int> (left.size());
        for (int pos = 0, block = 0; pos < total; ++block)
        {
            const int n = std::min (blockSizes (block), total - pos);
            engine.setParameters (settings);
            engine.process (left.data() + pos, right != nullptr ? right->data() + pos : nullptr, n);
            pos += n;
        }
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    static Stereo render (double sampleRate, const SuppressorSettings& settings, Stereo input,
                          const BlockSizes& blockSizes = fixed (512))
    {
        ResonanceSuppressor engine;
        engine.prepare (sampleRate);
        engine.setParameters (settings);
        run (engine, settings, input.left, &input.right, blockSizes);
        return input;
    }
};
