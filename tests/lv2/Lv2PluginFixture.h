#pragma once

// What the tests of the built LV2 bundle share: the bundle found through lilv as hosts find it,
// and blocks of audio run through an instance.

#include "Lv2Host.h"
#include "settings/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2_tests
{
inline const std::string pluginUri = VELMO_LV2_URI;
inline std::string parameterUri (const char* id) { return pluginUri + ":" + id; }

class Lv2Plugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = std::make_unique<Lv2World>(); }
    static void TearDownTestSuite() { world.reset(); }

    const LilvPlugin* plugin() const
    {
        const auto* found = world->findPlugin (pluginUri);
        EXPECT_NE (found, nullptr) << pluginUri << " is not on LV2_PATH";
        return found;
    }

    static inline std::unique_ptr<Lv2World> world;
};

// Feeds the input through in blocks whose sizes cycle through blockSizes.
inline std::vector<std::vector<float>> runInBlocks (Lv2Instance& instance, const std::vector<std::vector<float>>& input,
                                                    const std::vector<int>& blockSizes)
{
    const auto length = static_cast<int> (input[0].size());
    std::vector<std::vector<float>> output (input.size(), std::vector<float> (input[0].size()));
    size_t which = 0;
    for (int pos = 0; pos < length;)
    {
        const int n = std::min (blockSizes[which++ % blockSizes.size()], length - pos);
        const float* in[] = { input[0].data() + pos, input[1].data() + pos };
        float* out[] = { output[0].data() + pos, output[1].data() + pos };
        instance.run (in, out, n);
        pos += n;
    }
    return output;
}

// The parameter values the plug-in reports on its control output over four blocks of silence.
inline std::map<std::string, float> valuesReportedOverFourBlocks (Lv2Instance& instance)
{
    std::map<std::string, float> reported;
    const std::vector<float> silence (256, 0.0f);
    for (int block = 0; block < 4; ++block)
    {
        const float* in[] = { silence.data(), silence.data() };
        std::vector<float> left (256), right (256);
        float* out[] = { left.data(), right.data() };
        instance.run (in, out, 256);
        for (const auto& [uri, value] : instance.parametersReported())
            reported[uri] = value;
    }
    return reported;
}
} // namespace lv2_tests
