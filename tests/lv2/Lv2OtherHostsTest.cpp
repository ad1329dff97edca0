// The built LV2 bundle in Debian's LV2 hosts that drive only audio and control ports: lv2apply
// (lilv-utils), ecasound, lv2file and PipeWire's filter-chain, each rendering a file with values
// set on the ports (lv2file also with a factory preset by name). The result, once past the
// plug-in's latency, is velmo-render's of the same file and settings.

#include "BuildPaths.h"
#include "settings/FactoryPresets.h"
#include "Lv2PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <unistd.h>

namespace
{
using namespace lv2_tests;
using Channels = std::vector<std::vector<float>>;
constexpr int sampleRate = 48000, latency = 2048;

// A 32-bit float WAV file of the channels given.
void writeWav (const std::string& path, const Channels& audio)
{
    const auto frames = static_cast<uint32_t> (audio[0].size());
    const auto channels = static_cast<uint16_t> (audio.size());
    const uint32_t dataBytes = frames * channels * 4;
    std::ofstream out (path, std::ios::binary);
    const auto u32 = [&] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
    const auto u16 = [&] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
    out.write ("RIFF", 4);
    u32 (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    u32 (16);
    u16 (3); // IEEE float
    u16 (channels);
    u32 (sampleRate);
    u32 (sampleRate * 4u * channels);
    u16 (static_cast<uint16_t> (4 * channels));
    u16 (32);
    out.write ("data", 4);
    u32 (dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : audio)
            out.write (reinterpret_cast<const char*> (&channel[i]), 4);
}

// The samples of a 32-bit float stereo WAV file, whatever chunks its writer added; empty if it is not one.
Channels readWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    Channels audio (2);
    uint16_t bits = 0, channels = 0;
    for (size_t pos = 12; pos + 8 <= bytes.size();)
    {
        uint32_t size = 0;
        std::memcpy (&size, &bytes[pos + 4], 4);
        const auto body = pos + 8;
        if (std::memcmp (&bytes[pos], "fmt ", 4) == 0 && size >= 16)
        {
            std::memcpy (&channels, &bytes[body + 2], 2);
            std::memcpy (&bits, &bytes[body + 14], 2);
        }
        else if (std::memcmp (&bytes[pos], "data", 4) == 0 && bits == 32 && channels == 2)
        {
            const auto frames = std::min<size_t> (size, bytes.size() - body) / 8;
            for (size_t i = 0; i < frames; ++i)
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    float x;
                    std::memcpy (&x, &bytes[body + (i * 2 + ch) * 4], 4);
                    audio[ch].push_back (x);
                }
        }
        pos = body + size + (size & 1);
    }
    return audio;
}

// Resonant noise: steady tones over pink-ish noise, so the settings change what comes out.
Channels testSignal()
{
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    Channels signal (2, std::vector<float> (sampleRate * 3 / 2));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        float smooth = 0.0f;
        for (size_t i = 0; i < signal[ch].size(); ++i)
        {
            const auto t = static_cast<float> (i) / sampleRate;
            smooth = 0.9f * smooth + noise (rng);
            signal[ch][i] = 0.5f * smooth + 0.25f * std::sin (6.2831853f * 2350.0f * t) + 0.15f * std::sin (6.2831853f * (660.0f + 40.0f * static_cast<float> (ch)) * t);
        }
    }
    return signal;
}

std::string shellQuoted (const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return result + "'";
}

std::string number (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
    return text;
}

// The largest difference between the host's output, past the latency, and the reference, in dB
// relative to full scale (-999 for none).
double differenceDb (const Channels& hosted, const Channels& reference)
{
    double worst = 0.0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i + latency < hosted[ch].size() && i < reference[ch].size(); ++i)
            worst = std::max (worst, static_cast<double> (std::abs (hosted[ch][i + latency] - reference[ch][i])));
    return worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0;
}

class Lv2OtherHosts : public Lv2Plugin
{
protected:
    Lv2OtherHosts()
    {
        char name[] = "/tmp/velmo-lv2-hosts-XXXXXX";
        folder = mkdtemp (name);
        writeWav (file ("in.wav"), testSignal());
        // lv2apply maps a file's channels to every audio input, the sidechain's too: the signal
        // with a silent key.
        auto withKey = testSignal();
        withKey.resize (4, std::vector<float> (withKey[0].size(), 0.0f));
        writeWav (file ("in-and-key.wav"), withKey);
    }
    ~Lv2OtherHosts() override { run ("rm -rf " + shellQuoted (folder)); }

    std::string file (const char* name) const { return folder + "/" + name; }

    // Runs a command line; the shell reports a crash as 128 + the signal.
    static int run (const std::string& command) { return WEXITSTATUS (std::system ((command + " > /dev/null 2>&1").c_str())); }

    std::string folder;
};

struct Settings
{
    const char* what;
    std::string renderOptions;               // velmo-render's for the same values
    std::vector<std::pair<std::string, float>> ports; // symbol and value; the rest at their defaults
    std::string preset;                               // the same as a factory preset, by name, if one
};

TEST_F (Lv2OtherHosts, Lv2applyEcasoundAndLv2fileRenderAsVelmoRenderWithValuesOnTheControlPorts)
{
    ASSERT_NE (plugin(), nullptr); // and LV2_PATH names the build's bundle for the hosts started below

    const auto& preset = factoryPresets()[2];
    Settings presetValues { preset.name, "--preset " + shellQuoted (preset.name), {}, preset.name };
    for (const auto& value : preset.values)
        presetValues.ports.emplace_back (value.id, value.value);
    const Settings cases[] = { { "Depth", "--depth 90", { { "depth", 90.0f } }, {} }, presetValues };

    for (const auto& settings : cases)
    {
        SCOPED_TRACE (settings.what);
        ASSERT_EQ (run (shellQuoted (buildPaths::renderBinary) + " -q " + shellQuoted (file ("in.wav")) + " -o " + shellQuoted (file ("reference.wav"))
                        + " " + settings.renderOptions),
                   0);
        const auto reference = readWav (file ("reference.wav"));
        ASSERT_EQ (reference[0].size(), static_cast<size_t> (sampleRate * 3 / 2));

        // lv2apply: -c SYMBOL VALUE for each port set.
        std::string lv2apply = shellQuoted (buildPaths::lv2apply) + " -i " + shellQuoted (file ("in-and-key.wav")) + " -o "
                               + shellQuoted (file ("lv2apply.wav"));
        for (const auto& [symbol, value] : settings.ports)
            lv2apply += " -c " + symbol + " " + number (value);
        ASSERT_EQ (run (lv2apply + " " + pluginUri), 0) << lv2apply;

        // ecasound: every control port's value in the ports' order (it starts the ones it is not
        // given at 0, not at their defaults): latency (an output), free-wheeling, enabled, then
        // the parameters in the table's order.
        std::string values = "0,0,1";
        for (const auto& parameter : parameterTable)
        {
            auto value = parameter.byDefault;
            for (const auto& [symbol, set] : settings.ports)
                if (symbol == parameter.id)
                    value = set;
            values += "," + number (value);
        }
        const auto ecasound = shellQuoted (buildPaths::ecasound) + " -q -f:f32_le,2,48000 -i " + shellQuoted (file ("in.wav")) + " -o "
                              + shellQuoted (file ("ecasound.wav")) + " -elv2:" + pluginUri + "," + values;
        ASSERT_EQ (run (ecasound), 0) << ecasound;

        // lv2file: -p SYMBOL:VALUE for each port set, or the preset from the bundle; the file's two
        // channels connected to the main input (it wants every input given one otherwise).
        std::string lv2file = shellQuoted (buildPaths::lv2file) + " -i " + shellQuoted (file ("in.wav")) + " -o " + shellQuoted (file ("lv2file.wav"))
                              + " -c 1:audio_in_1 -c 2:audio_in_2";
        if (! settings.preset.empty())
            lv2file += " -P " + shellQuoted (settings.preset);
        else
            for (const auto& [symbol, value] : settings.ports)
                lv2file += " -p " + symbol + ":" + number (value);
        ASSERT_EQ (run (lv2file + " " + pluginUri), 0) << lv2file;

        for (const auto* host : { "lv2apply.wav", "ecasound.wav", "lv2file.wav" })
        {
            const auto hosted = readWav (file (host));
            ASSERT_GE (hosted[0].size(), reference[0].size()) << host;
            EXPECT_LT (differenceDb (hosted, reference), -100.0) << host;
        }
    }
}

// lv2apply feeds the key from a file's third and fourth channels: with Sidechain on, a whistle
// there (one the signal lacks) takes energy out of the signal at its frequency, as velmo-render
// --key does with the same key; off, the render is the plain one.
TEST_F (Lv2OtherHosts, Lv2applyFeedsTheSidechainFromAFilesLastChannelsAsVelmoRenderKeyDoes)
{
    ASSERT_NE (plugin(), nullptr);
    auto signal = testSignal();
    Channels key (2, std::vector<float> (signal[0].size()));
    for (size_t i = 0; i < key[0].size(); ++i)
        key[0][i] = key[1][i] = 0.4f * std::sin (6.2831853f * 4100.0f * static_cast<float> (i) / sampleRate);
    writeWav (file ("key.wav"), key);
    auto withKey = signal;
    withKey.insert (withKey.end(), key.begin(), key.end());
    writeWav (file ("signal-and-key.wav"), withKey);

    for (const auto* sidechain : { "1", "0" })
    {
        SCOPED_TRACE (std::string ("sidechain ") + sidechain);
        const auto onOff = std::string (sidechain) == "1" ? "on" : "off";
        ASSERT_EQ (run (shellQuoted (buildPaths::renderBinary) + " -q " + shellQuoted (file ("in.wav")) + " -o " + shellQuoted (file ("reference.wav"))
                        + " --depth 100 --key " + shellQuoted (file ("key.wav")) + " --sidechain " + onOff),
                   0);
        ASSERT_EQ (run (shellQuoted (buildPaths::lv2apply) + " -i " + shellQuoted (file ("signal-and-key.wav")) + " -o " + shellQuoted (file ("keyed.wav"))
                        + " -c depth 100 -c sidechain " + sidechain + " " + pluginUri),
                   0);
        EXPECT_LT (differenceDb (readWav (file ("keyed.wav")), readWav (file ("reference.wav"))), -100.0);
    }
    // What the key did: the signal's level at 4.1 kHz, where it has only noise, went down.
    const auto level = [] (const std::vector<float>& x, size_t start) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < static_cast<size_t> (sampleRate); ++i)
        {
            const auto phase = 6.283185307179586 * 4100.0 * static_cast<double> (i) / sampleRate;
            re += x[start + i] * std::cos (phase);
            im -= x[start + i] * std::sin (phase);
        }
        return re * re + im * im;
    };
    ASSERT_EQ (run (shellQuoted (buildPaths::renderBinary) + " -q " + shellQuoted (file ("in.wav")) + " -o " + shellQuoted (file ("keyed.wav"))
                    + " --depth 100 --key " + shellQuoted (file ("key.wav"))),
               0);
    const auto keyed = readWav (file ("keyed.wav"));
    EXPECT_LT (level (keyed[0], 24000), level (signal[0], 24000) / 4.0) << "at least 6 dB down at the key's whistle";
}

// Where the reference's first samples start in a recording that began at some moment before it.
std::optional<size_t> findStart (const Channels& recording, const Channels& reference)
{
    constexpr size_t probe = 64;
    for (size_t start = 0; start + probe <= recording[0].size(); ++start)
    {
        bool matches = true;
        for (size_t i = 0; i < probe && matches; ++i)
            matches = std::abs (recording[0][start + i] - reference[0][i]) < 1e-6f;
        if (matches)
            return start;
    }
    return std::nullopt;
}

// The README's filter-chain example, on a private PipeWire daemon: the plug-in's atom ports left
// unconnected, its controls set by the configuration. The file is played into the chain's sink
// and recorded from the default output.
TEST_F (Lv2OtherHosts, PipeWireFilterChainFromTheReadmeProcessesAFileAsVelmoRender)
{
    ASSERT_NE (plugin(), nullptr);
    // A second of sound, then half a second of silence: pw-play drops the end of the file.
    auto input = testSignal();
    for (auto& channel : input)
        std::fill (channel.begin() + sampleRate, channel.end(), 0.0f);
    writeWav (file ("in.wav"), input);

    // The example's controls.
    ASSERT_EQ (run (shellQuoted (buildPaths::renderBinary) + " -q " + shellQuoted (file ("in.wav")) + " -o "
                    + shellQuoted (file ("reference.wav")) + " --depth 60 --highFocus 12000"),
               0);
    const auto reference = readWav (file ("reference.wav"));

    const auto script = "bash " + shellQuoted (buildPaths::pipewireFilterChainScript) + " " + shellQuoted (buildPaths::readme) + " "
                        + shellQuoted (file ("in.wav")) + " " + shellQuoted (file ("pipewire.wav"));
    const auto status = WEXITSTATUS (std::system ((script + " > " + shellQuoted (file ("pipewire.log")) + " 2>&1").c_str()));
    std::ifstream log (file ("pipewire.log"));
    ASSERT_EQ (status, 0) << std::string ((std::istreambuf_iterator<char> (log)), std::istreambuf_iterator<char>());

    const auto recording = readWav (file ("pipewire.wav"));
    const auto start = findStart (recording, reference);
    ASSERT_TRUE (start.has_value()) << "the processed file is not in the recording";

    // The sound and the plug-in's tail after it, as velmo-render gives them.
    const size_t compared = sampleRate + sampleRate / 4;
    ASSERT_GE (recording[0].size(), *start + compared);
    double worst = 0.0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < compared; ++i)
            worst = std::max (worst, static_cast<double> (std::abs (recording[ch][*start + i] - reference[ch][i])));
    EXPECT_LT (worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0, -100.0);
}
} // namespace
