// The built standalone app on a JACK server of the test's own: the dummy driver, under a private
// server name, so no other JACK graph is touched. Two JACK clients of the test's own play a
// signal into the app's inputs and record its outputs; every program the test starts is stopped
// by its process group, whatever happens.
#include "BuildPaths.h"
#include "SavedState.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;
constexpr int sampleRate = 48000;

/** A program started in a session of its own, stopped with everything it started when this goes. */
class Started
{
public:
    Started (const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, const std::string& logFile)
    {
        // Everything the child needs is built before the fork.
        std::vector<std::string> environment (extraEnvironment);
        for (char** e = environ; *e != nullptr; ++e)
            environment.emplace_back (*e);
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        for (const auto& e : environment)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);

        pid = fork();
        if (pid == 0)
        {
            setsid();
            const int log = ::open (logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2 (log, STDOUT_FILENO);
            dup2 (log, STDERR_FILENO);
            execve (argv[0], argv.data(), envp.data());
            _exit (127);
        }
    }

    ~Started() { stop(); }

    bool isRunning()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) != pid)
            return true;
        pid = -1;
        return false;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        kill (-pid, SIGTERM);
        for (int i = 0; i < 50 && isRunning(); ++i)
            std::this_thread::sleep_for (100ms);
        if (pid > 0)
        {
            kill (-pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
};

jack_client_t* openClient (const char* name, const std::string& server)
{
    jack_status_t status {};
    return jack_client_open (name, static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status, server.c_str());
}

/** Two JACK clients: one plays a stereo signal, one records two channels, each counted in the
    frames of the server's clock so the two can be lined up. */
class PlayerAndRecorder
{
public:
    PlayerAndRecorder (const std::string& server, std::vector<float> left, std::vector<float> right, int framesToRecord)
        : signal { std::move (left), std::move (right) }
    {
        for (auto& channel : recorded)
            channel.assign (static_cast<size_t> (framesToRecord), 0.0f);
        player = openClient ("velmo-test-player", server);
        recorder = openClient ("velmo-test-recorder", server);
        if (player == nullptr || recorder == nullptr)
            return;
        for (int ch = 0; ch < 2; ++ch)
        {
            outputs[ch] = jack_port_register (player, ch == 0 ? "out_L" : "out_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            inputs[ch] = jack_port_register (recorder, ch == 0 ? "in_L" : "in_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_process_callback (player, [] (jack_nframes_t n, void* self) { return static_cast<PlayerAndRecorder*> (self)->play (n); }, this);
        jack_set_process_callback (recorder, [] (jack_nframes_t n, void* self) { return static_cast<PlayerAndRecorder*> (self)->record (n); }, this);
        ok = jack_activate (player) == 0 && jack_activate (recorder) == 0;
    }

    ~PlayerAndRecorder()
    {
        for (auto* client : { player, recorder })
            if (client != nullptr)
                jack_client_close (client);
    }

    bool isOpen() const { return ok; }

    bool waitForPort (const char* name, std::chrono::seconds patience) const
    {
        for (auto end = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for (50ms))
            if (jack_port_by_name (player, name) != nullptr)
                return true;
        return false;
    }

    /** Connects the player to the app's inputs and the app's outputs to the recorder, then
        lets the server's graph take the new connections in: they reach the audio a few cycles
        after jack_connect returns. A port can be there while its client is not active (the app
        opens its device again as it starts, and JACK refuses a connection to an inactive
        client): a refused connection is tried again, as long as patience lasts. */
    bool connectThrough (const char* appIn[2], const char* appOut[2], std::chrono::seconds patience)
    {
        const auto end = std::chrono::steady_clock::now() + patience;
        const auto connect = [&] (jack_client_t* client, const char* from, const char* to) {
            for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for (20ms))
            {
                const int result = jack_connect (client, from, to);
                if (result == 0 || result == EEXIST)
                    return true;
            }
            return false;
        };
        for (int ch = 0; ch < 2; ++ch)
            if (! connect (player, jack_port_name (outputs[ch]), appIn[ch]) || ! connect (recorder, appOut[ch], jack_port_name (inputs[ch])))
                return false;
        const auto connectedAt = cycles.load();
        for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for (10ms))
            if (cycles.load() >= connectedAt + 32)
                return true;
        return false;
    }

    /** Plays the signal once and records until the recording is full. */
    bool run (std::chrono::seconds patience)
    {
        started = true;
        for (auto end = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for (20ms))
            if (recordedFrames.load() >= static_cast<int> (recorded[0].size()))
                return true;
        return false;
    }

    /** The recording lined up with the signal: sample j of the result was recorded in the same
        frame of the server's clock as sample j of the signal was played. */
    std::vector<float> recordedAgainstSignal (int ch) const
    {
        std::vector<float> aligned (recorded[ch].size(), 0.0f);
        const auto offset = static_cast<long long> (playStart) - static_cast<long long> (recordStart);
        for (size_t j = 0; j < aligned.size(); ++j)
            if (const auto i = offset + static_cast<long long> (j); i >= 0 && i < static_cast<long long> (recorded[ch].size()))
                aligned[j] = recorded[ch][static_cast<size_t> (i)];
        return aligned;
    }

    const std::vector<float> signal[2];

private:
    int play (jack_nframes_t frames)
    {
        float* out[2] = { static_cast<float*> (jack_port_get_buffer (outputs[0], frames)), static_cast<float*> (jack_port_get_buffer (outputs[1], frames)) };
        const bool playing = started;
        if (playing && played == 0)
            playStart = jack_last_frame_time (player);
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const bool sounding = playing && played < signal[0].size();
            for (int ch = 0; ch < 2; ++ch)
                out[ch][i] = sounding ? signal[ch][played] : 0.0f;
            played += sounding ? 1 : 0;
        }
        return 0;
    }

    int record (jack_nframes_t frames)
    {
        ++cycles;
        if (! started)
            return 0;
        auto count = recordedFrames.load();
        if (count == 0)
            recordStart = jack_last_frame_time (recorder);
        const auto n = std::min (static_cast<int> (frames), static_cast<int> (recorded[0].size()) - count);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[ch], frames));
            std::copy (in, in + n, recorded[ch].begin() + count);
        }
        recordedFrames.store (count + n);
        return 0;
    }

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* outputs[2] {};
    jack_port_t* inputs[2] {};
    bool ok = false;
    std::atomic<bool> started { false };
    size_t played = 0;
    std::atomic<jack_nframes_t> playStart { 0 }, recordStart { 0 };
    std::vector<float> recorded[2];
    std::atomic<int> recordedFrames { 0 };
    std::atomic<int> cycles { 0 };
};

/** The delay at which the output matches the input best, for a failure's message. */
size_t bestLag (const std::vector<float>& in, const std::vector<float>& out)
{
    size_t best = 0;
    double bestScore = -1.0;
    for (size_t lag = 0; lag + in.size() <= out.size() && lag < 20000; ++lag)
    {
        double score = 0.0;
        for (size_t j = 0; j < 4096; ++j)
            score += static_cast<double> (in[j]) * out[j + lag];
        if (score > bestScore)
            bestScore = score, best = lag;
    }
    return best;
}

/** The level of one frequency in a stretch of a signal, in dB (Goertzel). */
float levelDb (const std::vector<float>& x, size_t from, size_t count, double hz)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate, coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + count; ++i)
    {
        const double s = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return static_cast<float> (10.0 * std::log10 (power / static_cast<double> (count * count) + 1.0e-30));
}

/** Holds the user's test JACK server for one test: another run of these tests (another tree,
    another clone) waits for it instead of starting a server of the same name beside it. */
struct ServerLock
{
    explicit ServerLock (const std::string& server)
        : fd (::open (("/tmp/" + server + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~ServerLock()
    {
        if (fd >= 0)
            ::close (fd);
    }
    ServerLock (const ServerLock&) = delete;
    ServerLock& operator= (const ServerLock&) = delete;
    int fd;
};

struct StandaloneOnJack : ::testing::Test
{
    // One name per user, not per run: a server that died without unregistering (killed) leaves
    // its slot in JACK's registry of servers, which holds eight, and only a server of the same
    // name takes such a slot back. The lock is let go after the server has stopped.
    const std::string server = "velmo-test-" + std::to_string (getuid());
    ServerLock serverLock { server };
    juce::TemporaryFile homeName;
    juce::File home = homeName.getFile();
    std::unique_ptr<Started> jackd;

    StandaloneOnJack() { home.createDirectory(); }
    ~StandaloneOnJack() override
    {
        jackd.reset();
        home.deleteRecursively();
    }

    void startJack (int rate = sampleRate)
    {
        jackd = std::make_unique<Started> (std::vector<std::string> { buildPaths::jackd, "--no-realtime", "--sync", "-n", server, "-d", "dummy", "-r",
                                                                      std::to_string (rate), "-p", "256", "-C", "2", "-P", "2" },
                                           std::vector<std::string> {}, home.getChildFile ("jackd.log").getFullPathName().toStdString());
        for (int i = 0; i < 100; ++i, std::this_thread::sleep_for (100ms))
            if (auto* probe = openClient ("velmo-test-probe", server))
            {
                jack_client_close (probe);
                return;
            }
        FAIL() << "the JACK server did not start:\n" << home.getChildFile ("jackd.log").loadFileAsString();
    }

    /** The app's saved settings, as it writes them itself: JACK chosen, the input not muted,
        and the plug-in's state for these parameter values. */
    void writeSettings (const std::vector<std::pair<const char*, float>>& parameters, bool jack = true)
    {
        const auto state = savedState (parameters);

        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", jack ? "JACK" : "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "system");
        setup.setAttribute ("audioInputDeviceName", "system");
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name; // where the app keeps its settings
        options.filenameSuffix = ".settings";
        options.folderName = home.getChildFile (".config").getFullPathName();
        juce::PropertiesFile settings (options);
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (settings.save());
    }

    std::unique_ptr<Started> startApp()
    {
        return std::make_unique<Started> (std::vector<std::string> { buildPaths::standaloneApp },
                                          std::vector<std::string> { "HOME=" + home.getFullPathName().toStdString(), "JACK_DEFAULT_SERVER=" + server },
                                          home.getChildFile ("app.log").getFullPathName().toStdString());
    }

    /** Plays a stereo signal through the app and returns what came back, lined up with it;
        afterwards, with the app still running, calls `thenWhileRunning` if given. */
    std::array<std::vector<float>, 2> playThroughApp (std::vector<float> left, std::vector<float> right,
                                                      const std::function<void()>& thenWhileRunning = {})
    {
        const auto app = startApp();
        const auto length = static_cast<int> (left.size());
        PlayerAndRecorder loop (server, std::move (left), std::move (right), length + 4 * 2048); // the latency, and room to spare
        EXPECT_TRUE (loop.isOpen());
        EXPECT_TRUE (loop.waitForPort (JUCE_JACK_CLIENT_NAME ":out_2", 30s)) << "the app's ports:\n" << home.getChildFile ("app.log").loadFileAsString();
        const char* appIn[2] = { JUCE_JACK_CLIENT_NAME ":in_1", JUCE_JACK_CLIENT_NAME ":in_2" };
        const char* appOut[2] = { JUCE_JACK_CLIENT_NAME ":out_1", JUCE_JACK_CLIENT_NAME ":out_2" };
        EXPECT_TRUE (loop.connectThrough (appIn, appOut, 30s));
        EXPECT_TRUE (loop.run (30s));
        EXPECT_TRUE (app->isRunning());
        if (thenWhileRunning)
            thenWhileRunning();
        return { loop.recordedAgainstSignal (0), loop.recordedAgainstSignal (1) };
    }
};

std::vector<float> noise (int length, int seed, float amplitude)
{
    juce::Random random (seed);
    std::vector<float> x (static_cast<size_t> (length));
    for (auto& s : x)
        s = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return x;
}
} // namespace

TEST_F (StandaloneOnJack, AtDepthZeroTheOutputIsTheInputDelayedByTheLatency)
{
    ASSERT_NO_FATAL_FAILURE (startJack());
    writeSettings ({ { "depth", 0.0f } });
    const auto left = noise (sampleRate, 1, 0.25f), right = noise (sampleRate, 2, 0.25f);
    const auto out = playThroughApp (left, right);

    constexpr size_t latency = 2048; // one frame at 48 kHz
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& in = ch == 0 ? left : right;
        float worst = 0.0f;
        for (size_t j = 0; j < in.size(); ++j)
            worst = std::max (worst, std::abs (out[static_cast<size_t> (ch)][j + latency] - in[j]));
        EXPECT_LE (worst, 1.0e-6f) << "channel " << ch << ", best lag " << bestLag (in, out[static_cast<size_t> (ch)]);
    }
}

TEST_F (StandaloneOnJack, AtTheDefaultsARingingToneIsTurnedDown)
{
    ASSERT_NO_FATAL_FAILURE (startJack());
    writeSettings ({});
    auto left = noise (2 * sampleRate, 3, 0.05f), right = noise (2 * sampleRate, 4, 0.05f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto tone = 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * static_cast<double> (i) / sampleRate));
        left[i] += tone;
        right[i] += tone;
    }
    const auto out = playThroughApp (left, right);

    // The second half second of the tone, once the reduction has settled, against the input.
    constexpr size_t latency = 2048, from = sampleRate + sampleRate / 2, count = sampleRate / 2;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& in = ch == 0 ? left : right;
        const std::vector<float> outAligned (out[static_cast<size_t> (ch)].begin() + latency, out[static_cast<size_t> (ch)].end());
        const auto reduction = levelDb (in, from, count, 3000.0) - levelDb (outAligned, from, count, 3000.0);
        EXPECT_GT (reduction, 10.0f) << "channel " << ch << ": the tone is cut by about 15 dB here";
    }
}

TEST_F (StandaloneOnJack, WithoutAServerTheAppStillStarts)
{
    // JACK chosen, and no server under that name: the app falls back (to ALSA, or to no device
    // at all, with the framework's notice) and keeps running.
    writeSettings ({});
    const auto app = startApp();
    std::this_thread::sleep_for (2s);
    EXPECT_TRUE (app->isRunning()) << home.getChildFile ("app.log").loadFileAsString();
}

TEST_F (StandaloneOnJack, ItsPortsReportItsLatencyAtTheServersRate)
{
    // A JACK program recording the app's output lines the take up by the ports' latency ranges:
    // in the capture direction each output must carry its inputs' range plus the app's latency,
    // in the playback direction each input its outputs' range plus the same.
    for (const auto& [rate, latency] : { std::pair { 48000, 2048u }, std::pair { 96000, 4096u } })
    {
        ASSERT_NO_FATAL_FAILURE (startJack (rate));
        writeSettings ({});
        auto app = startApp();
        auto* probe = openClient ("velmo-test-latency", server);
        ASSERT_NE (probe, nullptr);
        jack_latency_range_t in {}, out {}, inPlayback {}, outPlayback {};
        bool reported = false;
        for (auto end = std::chrono::steady_clock::now() + 30s; ! reported && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for (50ms))
        {
            auto* appIn = jack_port_by_name (probe, JUCE_JACK_CLIENT_NAME ":in_1");
            auto* appOut = jack_port_by_name (probe, JUCE_JACK_CLIENT_NAME ":out_1");
            if (appIn == nullptr || appOut == nullptr)
                continue;
            jack_port_get_latency_range (appIn, JackCaptureLatency, &in);
            jack_port_get_latency_range (appOut, JackCaptureLatency, &out);
            jack_port_get_latency_range (appIn, JackPlaybackLatency, &inPlayback);
            jack_port_get_latency_range (appOut, JackPlaybackLatency, &outPlayback);
            reported = out.min == in.min + latency && inPlayback.min == outPlayback.min + latency;
        }
        EXPECT_TRUE (reported) << rate << " Hz: capture in " << in.min << "-" << in.max << ", out " << out.min << "-" << out.max
                               << "; playback in " << inPlayback.min << "-" << inPlayback.max << ", out " << outPlayback.min << "-" << outPlayback.max
                               << "\n" << home.getChildFile ("app.log").loadFileAsString();
        EXPECT_EQ (out.max, in.max + latency) << rate;
        EXPECT_EQ (inPlayback.max, outPlayback.max + latency) << rate;
        EXPECT_GT (in.max, 0u) << rate << ": the app's inputs are connected to the system's capture ports";
        jack_client_close (probe);
        app.reset();
        jackd.reset();
    }
}

TEST_F (StandaloneOnJack, WithLiveItsPortsAddNoLatencyAndAtDepthZeroTheOutputIsTheInput)
{
    // Live on: the signal comes back in the frame it was played in, and the app adds nothing to
    // the ranges JACK reports (its outputs carry its inputs' own, the system's).
    ASSERT_NO_FATAL_FAILURE (startJack());
    writeSettings ({ { "live", 1.0f }, { "depth", 0.0f } });
    const auto left = noise (sampleRate, 5, 0.25f), right = noise (sampleRate, 6, 0.25f);
    jack_latency_range_t in {}, out {};
    const auto played = playThroughApp (left, right, [&] {
        auto* probe = openClient ("velmo-test-latency", server);
        ASSERT_NE (probe, nullptr);
        jack_port_get_latency_range (jack_port_by_name (probe, JUCE_JACK_CLIENT_NAME ":in_1"), JackCaptureLatency, &in);
        jack_port_get_latency_range (jack_port_by_name (probe, JUCE_JACK_CLIENT_NAME ":out_1"), JackCaptureLatency, &out);
        jack_client_close (probe);
    });
    EXPECT_GT (in.max, 0u) << "the app's inputs are connected to the player";
    EXPECT_EQ (out.min, in.min);
    EXPECT_EQ (out.max, in.max);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& signal = ch == 0 ? left : right;
        float worst = 0.0f;
        for (size_t j = 0; j < signal.size(); ++j)
            worst = std::max (worst, std::abs (played[static_cast<size_t> (ch)][j] - signal[j]));
        EXPECT_LE (worst, 1.0e-6f) << "channel " << ch << ", best lag " << bestLag (signal, played[static_cast<size_t> (ch)]);
    }
}

namespace
{
/** Runs xdotool with these arguments on the test's display; its output, trimmed. */
std::string xdotool (const std::string& arguments)
{
    std::string output;
    if (auto* pipe = popen (("xdotool " + arguments + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (fgets (buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose (pipe);
    }
    return juce::String (output).trim().toStdString();
}

/** A parameter's value in the plug-in state the app saved in its settings file. */
float savedValue (const juce::File& home, const char* id)
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.folderName = home.getChildFile (".config").getFullPathName();
    juce::PropertiesFile settings (options);
    juce::MemoryBlock state;
    state.fromBase64Encoding (settings.getValue ("filterState"));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    const auto* parameter = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
    return parameter != nullptr ? static_cast<float> (parameter->getDoubleAttribute ("value", -1.0)) : -1.0f;
}

/** The app's window on the test's display, driven with xdotool: clicks at the editor's own
    coordinates (the editor at its opening size, centred in the frame's border below its title
    bar and any notice), keys, text. */
struct AppWindow
{
    explicit AppWindow (const juce::File& home)
    {
        for (int i = 0; i < 100 && id.empty(); ++i, std::this_thread::sleep_for (100ms))
            id = xdotool ("search --name '^" JucePlugin_Name "$'");
        if (id.empty())
        {
            ADD_FAILURE() << "no window: " << home.getChildFile ("app.log").loadFileAsString();
            return;
        }
        id = id.substr (0, id.find ('\n'));
        std::this_thread::sleep_for (1s);
        for (const auto& line : juce::StringArray::fromLines (juce::String (xdotool ("getwindowgeometry --shell " + id))))
        {
            if (line.startsWith ("WIDTH="))
                width = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            if (line.startsWith ("HEIGHT="))
                height = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        }
        EXPECT_GT (width, 1100) << xdotool ("getwindowgeometry " + id);
    }

    bool isOpen() const { return ! id.empty() && width > 1100; }

    void click (int x, int y) const
    {
        const auto border = (width - 1100) / 2;
        xdotool ("mousemove --window " + id + " " + std::to_string (border + x) + " " + std::to_string (height - border - 640 + y) + " click 1");
        std::this_thread::sleep_for (400ms);
    }

    /** Keys to whatever has the keyboard focus (a menu, a dialog), or to this window. */
    void key (const std::string& keys, bool toWindow = false) const
    {
        xdotool ("key " + (toWindow ? "--window " + id + " " : std::string()) + keys);
        std::this_thread::sleep_for (400ms);
    }

    void type (const std::string& text) const
    {
        xdotool ("type --delay 30 '" + text + "'");
        std::this_thread::sleep_for (300ms);
    }

    /** The frame's close button: the app saves its state and quits. */
    void close (Started& app) const
    {
        xdotool ("mousemove --window " + id + " " + std::to_string (width - 20) + " 16 click 1");
        for (int i = 0; i < 50 && app.isRunning(); ++i)
            std::this_thread::sleep_for (100ms);
    }

    std::string id;
    int width = 0, height = 0;
};

/** Where the editor's controls are at 1100 x 640. */
constexpr int deltaX = 891, deltaY = 518, bypassX = 1013, bypassY = 45;
constexpr int presetMenuX = 340, previousPresetX = 256, nextPresetX = 435, stripY = 45;
} // namespace

TEST_F (StandaloneOnJack, UndoAndRedoKeysWorkInTheAppsWindow)
{
    writeSettings ({});
    const auto app = startApp();
    const AppWindow window (home);
    ASSERT_TRUE (window.isOpen());

    window.click (deltaX, deltaY);   // DELTA on: the first step (and the window takes the keyboard focus)
    window.click (bypassX, bypassY); // BYPASS on: the second
    window.key ("ctrl+z", true);       // BYPASS off
    window.key ("ctrl+z", true);       // DELTA off
    window.key ("ctrl+shift+z", true); // DELTA on
    window.key ("ctrl+y", true);       // BYPASS on
    window.key ("ctrl+z", true);       // BYPASS off
    // Only with every key working does this end with DELTA on and BYPASS off.
    window.close (*app);
    EXPECT_EQ (savedValue (home, "delta"), 1.0f);
    EXPECT_EQ (savedValue (home, "bypass"), 0.0f);
}

TEST_F (StandaloneOnJack, ThePresetMenuSavesLoadsAndDeletesAPresetInTheAppsWindow)
{
    writeSettings ({ { "depth", 70.0f } });
    const auto app = startApp();
    const AppWindow window (home);
    ASSERT_TRUE (window.isOpen());
    const auto name = juce::String::fromUTF8 ("Lead vocal \xc3\xb1");
    const auto file = home.getChildFile (".vst3/presets/OstrelLabs/OstrelLabs Velmo").getChildFile (name + ".vstpreset");

    // Save As..., the menu's last item but for Rename and Delete, unavailable without a preset
    // of the user's (and Show Folder, where there is a file manager).
    const auto hasFolderItem = juce::File ("/usr/bin/xdg-open").existsAsFile();
    window.click (presetMenuX, stripY);
    window.key (hasFolderItem ? "Up Up" : "Up");
    window.key ("Return");
    window.type (name.toStdString());
    window.key ("Return");
    ASSERT_TRUE (file.existsAsFile()) << "the dialog saved nothing";

    window.click (deltaX, deltaY);             // changed: DELTA on
    window.click (nextPresetX, stripY);        // round to the first factory preset
    window.click (previousPresetX, stripY);    // and back to the user's: DELTA off, depth 70

    // Delete..., now the last item but for Show Folder, and then its question's Delete.
    window.click (presetMenuX, stripY);
    window.key (hasFolderItem ? "Up Up" : "Up");
    window.key ("Return");
    EXPECT_TRUE (file.existsAsFile()) << "deleted without asking";
    window.key ("Return");
    EXPECT_FALSE (file.existsAsFile()) << "Delete... did not delete the preset's file";

    window.close (*app);
    EXPECT_EQ (savedValue (home, "delta"), 0.0f);
    EXPECT_EQ (savedValue (home, "depth"), 70.0f);
}
