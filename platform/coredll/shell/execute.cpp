// ShellExecuteEx: programs run, shortcuts lead to their targets, documents open with the program
// their kind names in HKEY_CLASSES_ROOT.
#include "../client.h"
#include "shell/shell_internal.h"

#include "base/text.h"

using namespace coredll;

namespace {

struct Failure {
    DWORD error;
    int code;   // SE_ERR_ for hInstApp
};

Failure FileFailure(DWORD error)
{
    return Failure{error, error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF};
}

// The default value of HKCR\path, or nothing.
std::optional<std::u16string> ClassValue(const std::u16string& path)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, 0, &key) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR value[MAX_PATH] = {};
    DWORD size = sizeof(value) - sizeof(WCHAR), type = 0;
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !value[0])
        return std::nullopt;
    return std::u16string(value);
}

// The command that opens a document by its extension for a verb, split before the document's
// path goes in, so that no path can change which program runs.
std::optional<CommandParts> DocumentCommand(const std::u16string& path, const std::u16string& verb)
{
    const size_t slash = path.find_last_of(u'\\');
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return std::nullopt;
    std::optional<std::u16string> kind = ClassValue(path.substr(dot));
    if (!kind) return std::nullopt;
    std::optional<std::u16string> command = ClassValue(*kind + u"\\Shell\\" + verb + u"\\Command");
    if (!command) return std::nullopt;
    CommandParts parts = SplitCommand(*command);
    std::u16string arguments;
    bool substituted = false;
    for (size_t i = 0; i < parts.arguments.size(); ++i) {
        if (parts.arguments[i] == u'%' && i + 1 < parts.arguments.size() &&
            parts.arguments[i + 1] == u'1') {
            arguments += path;
            substituted = true;
            ++i;
        } else {
            arguments += parts.arguments[i];
        }
    }
    if (!substituted) arguments += (arguments.empty() ? u"" : u" ") + path;
    parts.arguments = arguments;
    return parts;
}

std::optional<Failure> Run(const std::u16string& image, const std::u16string& arguments,
                           HANDLE* process)
{
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(image.c_str(), arguments.empty() ? nullptr : arguments.c_str(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return FileFailure(GetLastError());
    CloseHandle(pi.hThread);
    if (process) *process = pi.hProcess;
    else CloseHandle(pi.hProcess);
    return std::nullopt;
}

std::u16string Joined(const std::u16string& a, const std::u16string& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + u" " + b;
}

std::optional<Failure> Open(const std::u16string& file, const std::u16string& verb,
                            const std::u16string& parameters, HANDLE* process, int hops)
{
    const bool open = base::EqualsNoCase(verb, u"open");
    // A name without an extension is a program ("notes" is \Windows\notes.exe) unless a file
    // of exactly that name exists: a document called README never starts README.exe.
    const size_t slash = file.find_last_of(u'\\');
    const bool bare = file.find(u'.', slash == std::u16string::npos ? 0 : slash) ==
                          std::u16string::npos &&
                      GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (open && (HasExtension(file, u".exe") || bare))
        return Run(ResolveImagePath(file), parameters, process);
    if (open && HasExtension(file, u".lnk")) {
        if (hops >= kMaxShortcutHops) return Failure{ERROR_BAD_FORMAT, SE_ERR_FNF};
        std::optional<Shortcut> shortcut = ReadShortcutFile(file.c_str());
        if (!shortcut) return FileFailure(GetLastError());
        // The target may be a program, a document or another shortcut.
        CommandParts target = SplitCommand(shortcut->command);
        return Open(ResolveImagePath(target.image), verb, Joined(target.arguments, parameters),
                    process, hops + 1);
    }
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return FileFailure(GetLastError());
    std::optional<CommandParts> command = DocumentCommand(file, verb);
    if (!command) return Failure{ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC};
    return Run(ResolveImagePath(command->image), command->arguments, process);
}

}  // namespace

extern "C" {

BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFOW info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile || !info->lpFile[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string file = info->lpFile;
    // A name without a folder is looked for in lpDirectory, as CE has no current directory.
    if (file[0] != u'\\' && info->lpDirectory && info->lpDirectory[0]) {
        std::u16string folder = info->lpDirectory;
        if (folder.back() != u'\\') folder += u'\\';
        file = folder + file;
    }
    HANDLE process = nullptr;
    const bool keep = info->fMask & SEE_MASK_NOCLOSEPROCESS;
    const std::u16string verb = info->lpVerb && info->lpVerb[0] ? info->lpVerb : u"open";
    std::optional<Failure> failed = Open(file, verb,
                                         info->lpParameters ? info->lpParameters : u"",
                                         keep ? &process : nullptr, 0);
    info->hProcess = keep ? process : nullptr;
    if (failed) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(failed->code));
        SetLastError(failed->error);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(33));   // > 32: success
    return TRUE;
}

}  // extern "C"
