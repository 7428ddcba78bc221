// A package's manifest.txt: what to install where (docs/package-format.md describes the format).
//
// Parsing checks everything that can be checked from the text alone and reports every problem
// with the line it is on; checking against the device's files comes after (Installer.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace wceload {

struct FileEntry {
    int line = 0;
    std::u16string source;       // a file of the package folder
    std::u16string destination;  // normalised device path
};

struct ShortcutEntry {
    int line = 0;
    std::u16string shortcut;  // normalised device path of the .lnk
    std::u16string target;    // normalised device path, unquoted
};

struct RegistryEntry {
    int line = 0;
    std::u16string key;   // "HKEY_CURRENT_USER\Software\X", root spelled in full
    std::u16string name;  // "" for the key's default value
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
};

struct FolderEntry {
    int line = 0;
    std::u16string path;  // normalised device path of a folder to make
};

struct Manifest {
    std::u16string name;
    std::u16string provider;
    std::u16string installDir;    // normalised device path
    std::u16string setupLibrary;  // a file of the package folder, or empty
    int setupLibraryLine = 0;
    std::vector<FolderEntry> folders;  // folders made even when no file goes in them
    std::vector<FileEntry> files;
    std::vector<ShortcutEntry> shortcuts;
    std::vector<RegistryEntry> registry;
};

constexpr size_t kMaxManifestBytes = 256 * 1024;
constexpr size_t kMaxNameLength = 64;

// Parses the manifest's bytes. On failure errors holds one "line N: ..." message per problem
// (or one for the whole file) and the manifest must not be used.
bool ParseManifest(std::string_view bytes, Manifest* manifest, std::vector<std::string>* errors);

// "HKCU\Software\X" -> "HKEY_CURRENT_USER\Software\X", checking every key name on the way.
bool NormaliseRegistryKey(std::u16string_view text, std::u16string* key, std::string* why);

// Adds a "line N: ..." error for each file or shortcut that would go where the manifest makes a
// folder (the install directory, the folders above any destination, the folders it makes).
void CheckFolderClashes(const Manifest& manifest, std::vector<std::string>* errors);

// A package name usable as a file name of the installer's records.
bool IsValidPackageName(std::u16string_view name);

// "HKCU\Software\X" -> root handle and "Software\X"; the root's full name in *rootName.
bool SplitRegistryKey(std::u16string_view key, HKEY* root, std::u16string* subKey,
                      std::u16string* rootName);

}  // namespace wceload
