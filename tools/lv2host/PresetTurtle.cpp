#include "PresetTurtle.h"

#include <cstdio>
#include <string>

namespace preset_turtle
{
std::string turtleString (const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        switch (c)
        {
            case '\\': quoted += "\\\\"; break;
            case '"': quoted += "\\\""; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (static_cast<unsigned char> (c) < 0x20 || c == 0x7f)
                {
                    char escaped[8];
                    std::snprintf (escaped, sizeof (escaped), "\\u%04X", static_cast<unsigned> (static_cast<unsigned char> (c)));
                    quoted += escaped;
                }
                else
                {
                    quoted += c; // UTF-8 bytes pass as they are
                }
        }
    }
    return quoted + "\"";
}

std::string prefixes()
{
    return "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
}

std::string presetDescription (const std::string& presetUri, const std::string& pluginUri, const std::string& label,
                               const std::string& comment, const PortValues& portValues, const std::string& stateProperty,
                               const std::string& stateText)
{
    std::string ports;
    for (const auto& [symbol, value] : portValues)
    {
        // A decimal, as lilv writes a port's value.
        char number[32];
        std::snprintf (number, sizeof (number), "%.1f", static_cast<double> (value));
        if (std::stof (number) != value)
            std::snprintf (number, sizeof (number), "%.9g", static_cast<double> (value));
        ports += std::string (ports.empty() ? "\tlv2:port [\n" : " , [\n") + "\t\tlv2:symbol " + turtleString (symbol)
                 + " ;\n\t\tpset:value " + number + "\n\t]";
    }
    return "<" + presetUri + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri + "> ;\n"
           + "\trdfs:label " + turtleString (label) + " ;\n\trdfs:comment " + turtleString (comment) + " ;\n"
           + (ports.empty() ? "" : ports + " ;\n") + "\tstate:state [\n\t\t<" + stateProperty + "> "
           + turtleString (stateText) + "\n\t] .\n\n";
}

std::string manifestEntry (const std::string& presetUri, const std::string& pluginUri)
{
    return "\n<" + presetUri + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri + "> ;\n\trdfs:seeAlso <presets.ttl> .\n";
}
} // namespace preset_turtle
