// Runs a command line as the list of installed programs and management tools do: CreateProcess
// with the string as it stands (no shell parsing it first), waiting for that process to end.
// Usage: run-command-line.exe FILE   (FILE holds the command line, UTF-8); exits with its status.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
        return 125;
    std::ifstream file (argv[1], std::ios::binary);
    const std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto length = MultiByteToWideChar (CP_UTF8, 0, text.data(), static_cast<int> (text.size()), nullptr, 0);
    std::wstring commandLine (static_cast<size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text.data(), static_cast<int> (text.size()), commandLine.data(), length);
    while (! commandLine.empty() && (commandLine.back() == L'\n' || commandLine.back() == L'\r'))
        commandLine.pop_back();

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process {};
    if (! CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 126;
    WaitForSingleObject (process.hProcess, INFINITE);
    DWORD status = 127;
    GetExitCodeProcess (process.hProcess, &status);
    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    return static_cast<int> (status);
}
