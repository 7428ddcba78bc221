// The installer's command line:
//   wceload.exe [/noui] PACKAGE            installs a cabinet (or a package folder)
//   wceload.exe [/noui] /uninstall NAME    removes an installed package by its name
// (/silent is /noui, /remove is /uninstall; "double quotes" group a word with spaces).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wceload {

struct Command {
    std::u16string package;   // the package, or the name of the one to remove
    bool uninstall = false;
};

// The words of a CE command line; "double quotes" group a word with spaces.
std::vector<std::u16string> Words(const WCHAR* line);

// False, with the error to show, for an unknown option, more than one package, or none.
bool ParseCommandLine(const WCHAR* line, Command* command, std::string* error);

}  // namespace wceload
