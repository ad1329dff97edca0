#pragma once

// A small LV2 host on lilv, the library Linux hosts use: it loads the built bundle, gives the
// plug-in the features it asks for, connects its ports and speaks patch:Set on its control port.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class UridMap
{
public:
    UridMap();
    LV2_URID map (const std::string& uri);
    std::string unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// What a host keeps of a plug-in's state: the keys and values its store function handed over.
struct SavedState
{
    struct Value
    {
        LV2_URID type = 0;
        uint32_t flags = 0;
        std::vector<char> bytes;
    };
    std::map<LV2_URID, Value> values;
};

class Lv2World
{
public:
    Lv2World();
    ~Lv2World();
    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    // Null when the bundle was not found on LV2_PATH.
    const LilvPlugin* findPlugin (const std::string& uri) const;

    LilvWorld* world = nullptr;
    UridMap urids;
};

// What a host gives the plug-in. The defaults are a DAW's (Ardour, jalv); the others are what
// simpler hosts leave out or give in another shape.
struct HostShortcuts
{
    enum class BlockLengthOption
    {
        int4,  // atom:Int of 4 bytes, as the LV2 headers define it
        int8,  // atom:Int of 8 bytes (Audacity)
        long8, // atom:Long
        none,  // an options feature without the block lengths
        noOptionsFeature,
    };
    BlockLengthOption blockLength = BlockLengthOption::int4;
    bool uridMap = true;            // lv2apply and ecasound give no features at all
    bool connectAtomPorts = true;   // PipeWire's filter-chain leaves them unconnected
    bool connectControlPorts = true; // every control input, at its default until set
};

class Lv2Instance
{
public:
    Lv2Instance (Lv2World& world, const LilvPlugin* plugin, double sampleRate, int maxBlockSize,
                 const HostShortcuts& shortcuts = {});
    ~Lv2Instance();
    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    bool isValid() const { return instance != nullptr; }

    // Queues a patch:Set of one parameter (by its URI) for the next run.
    void setParameter (const std::string& parameterUri, float value);

    // Sets a control input port by its symbol, as hosts that drive only ports do; false when
    // the plug-in has no such port or it is not connected.
    bool setControl (const std::string& symbol, float value);

    // A control input port's value as the host holds it; NaN when there is no such port.
    float control (const std::string& symbol) const;

    // Runs one block of stereo audio; the input and output spans hold numSamples each. Any length
    // the caller likes: the host's buffers grow to it (a host that runs longer blocks than it
    // announced does the same). A key (one span per sidechain port) is routed to the plug-in's
    // sidechain ports for this block; without one they are left unconnected, as a host leaves
    // them with nothing routed there (and so is a port whose span is null).
    void run (const float* const* input, float* const* output, int numSamples, const float* const* key = nullptr);

    // run() in its three steps, for a caller that watches the plug-in's own: the events and the
    // input into the ports' buffers, the plug-in's run, the output and the events out.
    void prepareRun (const float* const* input, int numSamples, const float* const* key = nullptr);
    void runPlugin (int numSamples);
    void finishRun (float* const* output, int numSamples);

    float latency() const { return latencyPort; }
    // The audio inputs marked lv2:isSideChain.
    size_t numKeyChannels() const { return keyIn.size(); }
    float enabled = 1.0f;

    // The patch:Set messages the plug-in sent on its control output during the last run.
    const std::vector<std::pair<std::string, float>>& parametersReported() const { return reported; }

    bool saveState (SavedState& state);
    bool restoreState (const SavedState& state);

    // Restores a state lilv read (a preset, a saved session) as jalv does: through the plug-in's
    // state interface, and the port values it holds into the control input ports.
    void restoreState (const LilvState* state);

private:
    void connectPorts();
    void growBuffersTo (int numSamples);
    void writeInputSequence();
    void readOutputSequence();

    Lv2World& world;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    HostShortcuts shortcuts;
    int maxBlock;

    int32_t maxBlockOption, minBlockOption = 1;
    int64_t maxBlockOption64, minBlockOption64 = 1;
    float sampleRateOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedBlockFeature;
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audioIn, audioOut, keyIn;
    std::vector<uint32_t> audioInPorts, audioOutPorts, keyInPorts;
    std::vector<uint64_t> controlIn, controlOut; // 8-byte aligned atom buffers
    float latencyPort = -1.0f, freeWheeling = 0.0f;
    std::map<std::string, float> controls; // the other control inputs, by symbol (stable addresses)

    std::vector<std::pair<std::string, float>> pending, reported;
    LV2_Atom_Forge forge;
};
