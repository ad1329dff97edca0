// Runs a command line with its standard input a Windows pipe whose writer stays open and sends
// nothing, as a program upstream in a pipeline that has not written yet. A Unix FIFO under Wine
// is not such a pipe: Wine cannot peek into it.
// Usage: silent-pipe.exe "COMMAND LINE"; exits with the command's status, or 124 after 60 s.
#include <windows.h>

#include <string>

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
        return 125;
    SECURITY_ATTRIBUTES inheritable { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE reading = nullptr, writing = nullptr;
    if (! CreatePipe (&reading, &writing, &inheritable, 0) || ! SetHandleInformation (writing, HANDLE_FLAG_INHERIT, 0))
        return 126;

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = reading;
    startup.hStdOutput = GetStdHandle (STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle (STD_ERROR_HANDLE);
    std::wstring commandLine (argv[1]);
    PROCESS_INFORMATION process {};
    if (! CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 126;
    CloseHandle (reading);

    DWORD status = 124;
    if (WaitForSingleObject (process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess (process.hProcess, &status);
    else
        TerminateProcess (process.hProcess, 124);
    CloseHandle (writing);
    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    return static_cast<int> (status);
}
