// wceload: the device's installer.
//
//   wceload.exe [/noui] "\Temp\dknob.cab"          installs a cabinet (or a package folder)
//   wceload.exe [/noui] /uninstall "Deft Knob"     removes an installed package by its name
//
// The exit code says how it went (Installer.h); what the installer has to say, one line each,
// goes to \Temp\wceload.log (UTF-8, replaced by every run), where `ppc install` reads it.
// docs/package-format.md describes packages, the record of what was installed, and the log.
#include <windows.h>

#include "CommandLine.h"
#include "Installer.h"
#include "Text.h"

#include <string>
#include <vector>

namespace {

constexpr WCHAR kLogPath[] = TEXT("\\Temp\\wceload.log");

// The log goes to the file `ppc install` reads, and each line to the device's log as well.
void WriteLog(const wceload::Log& log)
{
    std::string text;
    for (const auto& line : log.lines()) {
        text += line + "\n";
        OutputDebugStringW(wceload::DecodeUtf8(line).value_or(u"?").c_str());
    }
    CreateDirectoryW(TEXT("\\Temp"), nullptr);
    HANDLE file = CreateFileW(kLogPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

int Run(const WCHAR* commandLine, wceload::Log& log)
{
    wceload::Command command;
    std::string error;
    if (!wceload::ParseCommandLine(commandLine, &command, &error)) {
        log.error(error);
        return wceload::kRefused;
    }
    return command.uninstall ? wceload::Uninstall(command.package, log)
                             : wceload::Install(command.package, log);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    wceload::Log log;
    int code = Run(commandLine, log);
    WriteLog(log);
    return code;
}
