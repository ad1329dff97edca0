#include "Lv2Host.h"

#include "BuildPaths.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

UridMap::UridMap()
{
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };
    unmapFeature.handle = this;
    unmapFeature.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        const auto& known = static_cast<UridMap*> (handle)->uris;
        return urid >= 1 && urid <= known.size() ? known[urid - 1].c_str() : nullptr;
    };
}

LV2_URID UridMap::map (const std::string& uri)
{
    const auto [it, added] = ids.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
    if (added)
        uris.push_back (uri);
    return it->second;
}

std::string UridMap::unmap (LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
}

//==============================================================================
Lv2World::Lv2World()
{
    // The build tree's bundle folder, unless the caller points LV2_PATH elsewhere.
    setenv ("LV2_PATH", buildPaths::lv2Folder, 0);
    world = lilv_world_new();
    lilv_world_load_all (world);
}

Lv2World::~Lv2World()
{
    lilv_world_free (world);
}

const LilvPlugin* Lv2World::findPlugin (const std::string& uri) const
{
    LilvNode* node = lilv_new_uri (world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    return plugin;
}

//==============================================================================
namespace
{
constexpr size_t atomBufferBytes = 64 * 1024;

bool portIs (LilvWorld* world, const LilvPlugin* plugin, const LilvPort* port, const char* classUri)
{
    LilvNode* node = lilv_new_uri (world, classUri);
    const bool is = lilv_port_is_a (plugin, port, node);
    lilv_node_free (node);
    return is;
}

bool portHas (LilvWorld* world, const LilvPlugin* plugin, const LilvPort* port, const char* propertyUri)
{
    LilvNode* node = lilv_new_uri (world, propertyUri);
    const bool has = lilv_port_has_property (plugin, port, node);
    lilv_node_free (node);
    return has;
}
} // namespace

Lv2Instance::Lv2Instance (Lv2World& w, const LilvPlugin* p, double sampleRate, int maxBlockSize, const HostShortcuts& hostShortcuts)
    : world (w), plugin (p), shortcuts (hostShortcuts), maxBlock (maxBlockSize), maxBlockOption (maxBlockSize),
      maxBlockOption64 (maxBlockSize), sampleRateOption (static_cast<float> (sampleRate))
{
    auto& urids = world.urids;
    using BlockLength = HostShortcuts::BlockLengthOption;
    const bool announcesLength = shortcuts.blockLength == BlockLength::int4 || shortcuts.blockLength == BlockLength::int8
                                 || shortcuts.blockLength == BlockLength::long8;
    if (announcesLength)
    {
        const bool is64 = shortcuts.blockLength != BlockLength::int4;
        const auto type = urids.map (shortcuts.blockLength == BlockLength::long8 ? LV2_ATOM__Long : LV2_ATOM__Int);
        const uint32_t size = is64 ? 8 : 4;
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), size, type,
                             is64 ? static_cast<void*> (&maxBlockOption64) : &maxBlockOption });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), size, type,
                             is64 ? static_cast<void*> (&minBlockOption64) : &minBlockOption });
    }
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), urids.map (LV2_ATOM__Float), &sampleRateOption });
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    mapFeature = { LV2_URID__map, &urids.mapFeature };
    unmapFeature = { LV2_URID__unmap, &urids.unmapFeature };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedBlockFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    if (shortcuts.uridMap)
        features = { &mapFeature, &unmapFeature };
    if (shortcuts.blockLength != BlockLength::noOptionsFeature)
        features.push_back (&optionsFeature);
    // Bounded blocks are promised only with a length announced.
    if (announcesLength)
        features.push_back (&boundedBlockFeature);
    features.push_back (nullptr);
    lv2_atom_forge_init (&forge, &urids.mapFeature);

    controlIn.assign (atomBufferBytes / sizeof (uint64_t), 0);
    controlOut.assign (atomBufferBytes / sizeof (uint64_t), 0);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return;

    connectPorts();
    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Lv2Instance::connectPorts()
{
    auto* w = world.world;
    for (uint32_t index = 0, end = lilv_plugin_get_num_ports (plugin); index < end; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        const bool isInput = portIs (w, plugin, port, LV2_CORE__InputPort);

        if (isInput && portIs (w, plugin, port, LV2_CORE__AudioPort) && portHas (w, plugin, port, LV2_CORE_PREFIX "isSideChain"))
        {
            keyIn.emplace_back (static_cast<size_t> (maxBlock), 0.0f);
            keyInPorts.push_back (index); // connected by the runs that route a key
        }
        else if (portIs (w, plugin, port, LV2_CORE__AudioPort))
        {
            auto& buffers = isInput ? audioIn : audioOut;
            buffers.emplace_back (static_cast<size_t> (maxBlock), 0.0f);
            (isInput ? audioInPorts : audioOutPorts).push_back (index);
            lilv_instance_connect_port (instance, index, buffers.back().data());
        }
        else if (portIs (w, plugin, port, LV2_ATOM__AtomPort))
        {
            if (shortcuts.connectAtomPorts)
                lilv_instance_connect_port (instance, index, isInput ? controlIn.data() : controlOut.data());
        }
        else if (! shortcuts.connectControlPorts)
            continue;
        else if (symbol == "latency")
            lilv_instance_connect_port (instance, index, &latencyPort);
        else if (symbol == "enabled")
            lilv_instance_connect_port (instance, index, &enabled);
        else if (symbol == "freeWheeling")
            lilv_instance_connect_port (instance, index, &freeWheeling);
        else if (isInput && portIs (w, plugin, port, LV2_CORE__ControlPort))
        {
            LilvNode* byDefault = nullptr;
            lilv_port_get_range (plugin, port, &byDefault, nullptr, nullptr);
            auto& value = controls[symbol];
            value = byDefault != nullptr ? lilv_node_as_float (byDefault) : 0.0f;
            lilv_node_free (byDefault);
            lilv_instance_connect_port (instance, index, &value);
        }
    }
}

bool Lv2Instance::setControl (const std::string& symbol, float value)
{
    const auto it = controls.find (symbol);
    if (it == controls.end())
        return false;
    it->second = value;
    return true;
}

float Lv2Instance::control (const std::string& symbol) const
{
    const auto it = controls.find (symbol);
    return it != controls.end() ? it->second : std::nanf ("");
}

void Lv2Instance::growBuffersTo (int numSamples)
{
    if (numSamples <= maxBlock)
        return;
    maxBlock = numSamples;
    for (size_t ch = 0; ch < audioIn.size(); ++ch)
    {
        audioIn[ch].resize (static_cast<size_t> (numSamples));
        lilv_instance_connect_port (instance, audioInPorts[ch], audioIn[ch].data());
    }
    for (size_t ch = 0; ch < audioOut.size(); ++ch)
    {
        audioOut[ch].resize (static_cast<size_t> (numSamples));
        lilv_instance_connect_port (instance, audioOutPorts[ch], audioOut[ch].data());
    }
    for (auto& key : keyIn)
        key.resize (static_cast<size_t> (numSamples));
}

void Lv2Instance::setParameter (const std::string& parameterUri, float value)
{
    pending.emplace_back (parameterUri, value);
}

void Lv2Instance::writeInputSequence()
{
    auto& urids = world.urids;
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), atomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& [uri, value] : pending)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, urids.map (uri));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
    pending.clear();

    // An output sequence port is handed over as an empty chunk the size of its buffer.
    auto* out = reinterpret_cast<LV2_Atom*> (controlOut.data());
    out->type = urids.map (LV2_ATOM__Chunk);
    out->size = static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom));
}

void Lv2Instance::readOutputSequence()
{
    auto& urids = world.urids;
    reported.clear();
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());
    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
        return;

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != urids.map (LV2_ATOM__Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != urids.map (LV2_PATCH__Set))
            continue;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
        if (property != nullptr && value != nullptr && property->type == urids.map (LV2_ATOM__URID)
            && value->type == urids.map (LV2_ATOM__Float))
            reported.emplace_back (urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body),
                                   reinterpret_cast<const LV2_Atom_Float*> (value)->body);
    }
}

void Lv2Instance::run (const float* const* input, float* const* output, int numSamples, const float* const* key)
{
    prepareRun (input, numSamples, key);
    runPlugin (numSamples);
    finishRun (output, numSamples);
}

void Lv2Instance::prepareRun (const float* const* input, int numSamples, const float* const* key)
{
    growBuffersTo (numSamples);
    writeInputSequence();
    for (size_t ch = 0; ch < audioIn.size(); ++ch)
        std::copy (input[ch], input[ch] + numSamples, audioIn[ch].begin());
    for (size_t ch = 0; ch < keyIn.size(); ++ch)
    {
        const bool routed = key != nullptr && key[ch] != nullptr;
        if (routed)
            std::copy (key[ch], key[ch] + numSamples, keyIn[ch].begin());
        lilv_instance_connect_port (instance, keyInPorts[ch], routed ? keyIn[ch].data() : nullptr);
    }
}

void Lv2Instance::runPlugin (int numSamples)
{
    lilv_instance_run (instance, static_cast<uint32_t> (numSamples));
}

void Lv2Instance::finishRun (float* const* output, int numSamples)
{
    for (size_t ch = 0; ch < audioOut.size(); ++ch)
        std::copy (audioOut[ch].begin(), audioOut[ch].begin() + numSamples, output[ch]);
    readOutputSequence();
}

//==============================================================================
bool Lv2Instance::saveState (SavedState& state)
{
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (iface == nullptr)
        return false;

    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
        auto& saved = static_cast<SavedState*> (handle)->values[key];
        saved.type = type;
        saved.flags = flags;
        saved.bytes.assign (static_cast<const char*> (value), static_cast<const char*> (value) + size);
        return LV2_STATE_SUCCESS;
    };
    return iface->save (lilv_instance_get_handle (instance), store, &state,
                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data())
           == LV2_STATE_SUCCESS;
}

bool Lv2Instance::restoreState (const SavedState& state)
{
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (iface == nullptr)
        return false;

    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        const auto& values = static_cast<const SavedState*> (handle)->values;
        const auto it = values.find (key);
        if (it == values.end())
            return nullptr;
        *size = it->second.bytes.size();
        *type = it->second.type;
        *flags = it->second.flags;
        return it->second.bytes.data();
    };
    return iface->restore (lilv_instance_get_handle (instance), retrieve, const_cast<SavedState*> (&state),
                           LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data())
           == LV2_STATE_SUCCESS;
}

void Lv2Instance::restoreState (const LilvState* state)
{
    const auto setPortValue = [] (const char* symbol, void* handle, const void* value, uint32_t size, uint32_t type) {
        auto& self = *static_cast<Lv2Instance*> (handle);
        auto& urids = self.world.urids;
        float number = 0.0f;
        if (type == urids.map (LV2_ATOM__Float) && size == sizeof (float))
            std::memcpy (&number, value, sizeof (float));
        else if (type == urids.map (LV2_ATOM__Double) && size == sizeof (double))
        {
            double d = 0.0;
            std::memcpy (&d, value, sizeof (double));
            number = static_cast<float> (d);
        }
        else if (type == urids.map (LV2_ATOM__Int) && size == sizeof (int32_t))
        {
            int32_t i = 0;
            std::memcpy (&i, value, sizeof (int32_t));
            number = static_cast<float> (i);
        }
        else
            return;
        if (std::strcmp (symbol, "enabled") == 0)
            self.enabled = number;
        else if (std::strcmp (symbol, "freeWheeling") == 0)
            self.freeWheeling = number;
        else
            self.setControl (symbol, number);
    };
    lilv_state_restore (state, instance, setPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}
