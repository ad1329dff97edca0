#include "settings/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

// A value outside its parameter's range would be clamped by every host, silently: the preset
// would not be what its row says.
TEST (FactoryPresets, EachNamesEveryParameterOnceWithAValueInItsRangeOnItsStep)
{
    std::set<std::string> names;
    for (const auto& preset : factoryPresets())
    {
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name << " twice";
        EXPECT_NE (std::string (preset.use), "") << preset.name;
        EXPECT_EQ (findFactoryPreset (preset.name), &preset);
        // Written by name: every parameter once, and the settings hold what the names say.
        std::set<std::string> named;
        for (const auto& [id, value] : preset.values)
            EXPECT_TRUE (named.insert (id).second) << preset.name << ": " << id << " twice";
        EXPECT_EQ (named.size(), numParameters) << preset.name;
        const auto values = rawValuesOf (preset.settings);
        for (const auto& [id, value] : preset.values)
            for (size_t i = 0; i < numParameters; ++i)
                if (std::string (parameterTable[i].id) == id)
                    EXPECT_EQ (values[i], value) << preset.name << ": " << id;
        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto& parameter = parameterTable[i];
            EXPECT_GE (values[i], parameter.minimum) << preset.name << ": " << parameter.id;
            EXPECT_LE (values[i], parameter.maximum) << preset.name << ": " << parameter.id;
            const auto steps = (values[i] - parameter.minimum) / parameter.step;
            EXPECT_NEAR (steps, std::round (steps), 1.0e-3f) << preset.name << ": " << parameter.id << " is off its step";
        }
    }
    EXPECT_EQ (findFactoryPreset ("mix BUS"), findFactoryPreset ("Mix Bus"));
    EXPECT_EQ (findFactoryPreset ("Mix"), nullptr);
}
