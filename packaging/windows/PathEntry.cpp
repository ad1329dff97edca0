// velmo-path.exe: adds the program folder to the system's PATH, or takes it away, for the
// installer and the uninstaller. NSIS's strings hold 1 024 characters, and PATHs are longer on
// many machines: a value read cut short or not at all must never be written back. This reads
// the whole value whatever its length, changes only our entry, keeps the value's type
// (REG_EXPAND_SZ or REG_SZ) and every other byte, and tells running programs.
//   velmo-path.exe add FOLDER      exit 0: added; 3: it was there already
//   velmo-path.exe remove FOLDER   exit 0: removed; 3: it was not there
//   any other exit: nothing was written (1: the value could not be read or written; 2: usage)
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>

namespace
{
constexpr int changed = 0, failed = 1, usage = 2, unchanged = 3;

constexpr const wchar_t* environmentKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

struct PathValue
{
    bool exists = false;
    DWORD type = REG_EXPAND_SZ;
    std::wstring text;
};

/** Reads the value whole: asks for its size, and again while it grows between the two calls. */
bool readPath (HKEY key, PathValue& value)
{
    for (;;)
    {
        DWORD type = 0, bytes = 0;
        auto status = RegQueryValueExW (key, L"Path", nullptr, &type, nullptr, &bytes);
        if (status == ERROR_FILE_NOT_FOUND)
            return true;
        if (status != ERROR_SUCCESS || (type != REG_EXPAND_SZ && type != REG_SZ))
            return false;
        std::wstring text (bytes / sizeof (wchar_t) + 1, L'\0');
        status = RegQueryValueExW (key, L"Path", nullptr, &type, reinterpret_cast<BYTE*> (text.data()), &bytes);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS || (type != REG_EXPAND_SZ && type != REG_SZ))
            return false;
        text.resize (bytes / sizeof (wchar_t));
        // The terminating NUL is written back as the value's own; a value stored without one gets one.
        while (! text.empty() && text.back() == L'\0')
            text.pop_back();
        value = { true, type, text };
        return true;
    }
}

bool writePath (HKEY key, const PathValue& value)
{
    if (value.text.empty())
        return RegDeleteValueW (key, L"Path") == ERROR_SUCCESS;
    const auto bytes = static_cast<DWORD> ((value.text.size() + 1) * sizeof (wchar_t));
    return RegSetValueExW (key, L"Path", 0, value.type, reinterpret_cast<const BYTE*> (value.text.c_str()), bytes) == ERROR_SUCCESS;
}

/** An entry names the folder whatever its letter case and with or without a closing backslash. */
bool namesFolder (std::wstring entry, std::wstring folder)
{
    for (auto* name : { &entry, &folder })
        if (name->size() > 1 && name->back() == L'\\')
            name->pop_back();
    return CompareStringOrdinal (entry.c_str(), static_cast<int> (entry.size()), folder.c_str(),
                                 static_cast<int> (folder.size()), TRUE) == CSTR_EQUAL;
}

struct Entry
{
    size_t start = std::wstring::npos, end = 0;
};

Entry findEntry (const std::wstring& text, const std::wstring& folder)
{
    for (size_t start = 0; start <= text.size();)
    {
        const auto end = std::min (text.find (L';', start), text.size());
        if (namesFolder (text.substr (start, end - start), folder))
            return { start, end };
        start = end + 1;
    }
    return {};
}

/** Appends the entry with a separator of its own, so that removing it gives the value back. */
int add (PathValue& value, const std::wstring& folder)
{
    if (findEntry (value.text, folder).start != std::wstring::npos)
        return unchanged;
    value.text += value.text.empty() ? folder : L";" + folder;
    return changed;
}

/** Removes the entry with the separator before it (after it, for the first entry). */
int remove (PathValue& value, const std::wstring& folder)
{
    const auto entry = findEntry (value.text, folder);
    if (entry.start == std::wstring::npos || ! value.exists)
        return unchanged;
    if (entry.start > 0)
        value.text.erase (entry.start - 1, entry.end - entry.start + 1);
    else
        value.text.erase (0, std::min (entry.end + 1, value.text.size()));
    return changed;
}

int run (const std::wstring& command, const std::wstring& folder)
{
    if ((command != L"add" && command != L"remove") || folder.empty() || folder.find (L';') != std::wstring::npos)
        return usage;
    HKEY key = nullptr;
    if (RegOpenKeyExW (HKEY_LOCAL_MACHINE, environmentKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return failed;
    PathValue value;
    auto result = readPath (key, value) ? (command == L"add" ? add (value, folder) : remove (value, folder)) : failed;
    if (result == changed && ! writePath (key, value))
        result = failed;
    RegCloseKey (key);
    if (result == changed)
        SendMessageTimeoutW (HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM> (L"Environment"),
                             SMTO_ABORTIFHUNG, 2000, nullptr);
    return result;
}
} // namespace

int WINAPI wWinMain (HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    auto** arguments = CommandLineToArgvW (GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3)
        return usage;
    const auto result = run (arguments[1], arguments[2]);
    LocalFree (arguments);
    return result;
}
