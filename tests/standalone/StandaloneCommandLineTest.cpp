// The app from a shell, without a display: it answers what needs none, and says why it cannot
// start instead of crashing.
#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
struct Run
{
    int status;
    std::string output; // stdout and stderr
};

Run runApp (const std::string& environment, const std::string& arguments)
{
    const auto command = "env " + environment + " '" + buildPaths::standaloneApp + "' " + arguments + " 2>&1; echo \"status=$?\"";
    Run run { -1, {} };
    if (FILE* pipe = popen (command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
            run.output += buffer;
        pclose (pipe);
    }
    const auto at = run.output.rfind ("status=");
    if (at != std::string::npos)
    {
        run.status = std::stoi (run.output.substr (at + 7));
        run.output.erase (at);
    }
    return run;
}
} // namespace

TEST (StandaloneCommandLine, WithoutADisplayItAnswersAndSaysWhyItCannotStart)
{
    const struct
    {
        const char* environment;
        const char* arguments;
        int status;
        const char* output;
    } cases[] = {
        { "-u DISPLAY", "--help", 0, "Usage: velmo [--help | --version]" },
        { "-u DISPLAY", "--version", 0, "velmo " JucePlugin_VersionString "\n" },
        { "-u DISPLAY", "", 1, "velmo: cannot open the display: DISPLAY is not set" },
        { "DISPLAY=:4093", "", 1, "velmo: cannot open the display DISPLAY=:4093" },
        { "-u DISPLAY", "--sideways", 2, "velmo: unknown option --sideways" },
    };
    for (const auto& c : cases)
    {
        const auto run = runApp (c.environment, c.arguments);
        EXPECT_EQ (run.status, c.status) << c.environment << " " << c.arguments << ":\n" << run.output;
        EXPECT_NE (run.output.find (c.output), std::string::npos) << c.environment << " " << c.arguments << ":\n" << run.output;
    }
}
