// wceload: the device's installer.
//
//   wceload.exe [/noui] "\Temp\dknob.cab"          installs a cabinet (or a package folder)
//   wceload.exe [/noui] /uninstall "Deft Knob"     removes an installed package by its name
//
// The exit code says how it went (Installer.h); what the installer has to say, one line each,
// goes to \Temp\wceload.log (UTF-8, replaced by every run), where `ppc install` reads it.
// docs/package-format.md describes packages, the record of what was installed, and the log.
#include <windows.h>

#include "Installer.h"
#include "Text.h"

#include <string>
#include <vector>

namespace {

constexpr WCHAR kLogPath[] = TEXT("\\Temp\\wceload.log");

// The words of a CE command line; "double quotes" group a word with spaces.
std::vector<std::u16string> Words(const WCHAR* line)
{
    std::vector<std::u16string> words;
    if (!line) return words;
    std::u16string word;
    bool inWord = false, quoted = false;
    for (const WCHAR* p = line; *p; ++p) {
        if (*p == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if ((*p == u' ' || *p == u'\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(*p);
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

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

int Run(const std::vector<std::u16string>& words, wceload::Log& log)
{
    std::u16string package, remove;
    bool uninstall = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::u16string& w = words[i];
        if (wceload::SameText(w, u"/noui") || wceload::SameText(w, u"/silent")) continue;
        if (wceload::SameText(w, u"/uninstall") || wceload::SameText(w, u"/remove")) {
            uninstall = true;
            continue;
        }
        if (!w.empty() && w[0] == u'/' && w.size() > 1 && w.find(u'\\') == std::u16string::npos &&
            w.find(u'/', 1) == std::u16string::npos) {
            log.error("unknown option " + wceload::Narrow(w) +
                      " (wceload.exe PACKAGE or wceload.exe /uninstall NAME)");
            return wceload::kRefused;
        }
        if (!package.empty()) {
            log.error(
                "one package at a time (wceload.exe PACKAGE or wceload.exe /uninstall "
                "NAME)");
            return wceload::kRefused;
        }
        package = w;
    }
    if (package.empty()) {
        log.error("usage: wceload.exe PACKAGE or wceload.exe /uninstall NAME");
        return wceload::kRefused;
    }
    return uninstall ? wceload::Uninstall(package, log) : wceload::Install(package, log);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    wceload::Log log;
    int code = Run(Words(commandLine), log);
    WriteLog(log);
    return code;
}
