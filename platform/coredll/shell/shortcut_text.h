// CE's text shortcut (.lnk) format, kept apart from the file API so that it can be tested on
// its own. Not an SDK header.
//
// A shortcut file is one line of text:
//
//     COUNT#COMMAND[?ICONMODULE[,ICON]]
//
// COUNT is the number of characters after '#', COMMAND is the target, quoted when its path has
// spaces, optionally followed by arguments: 20#"\Windows\notes.exe" or 27#\Windows\x.exe -home.
// An optional '?' outside quotes names the module whose icon the shell shows for the shortcut;
// ICON is a resource id when negative (-101 is icon group 101), else an index among the
// module's icon groups. Lines starting with ';' are comments. Shells ignore a COUNT that does
// not match, and so does this reader; the writer always writes the right one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace coredll {

// Longest target SHCreateShortcut writes, and longest shortcut file read back.
constexpr size_t kMaxShortcutTarget = 256;
constexpr size_t kMaxShortcutFileBytes = 4096;

struct Shortcut {
    std::u16string command;     // the target as stored: quotes and arguments kept
    std::u16string iconModule;  // empty when the shortcut names no icon
    int iconId = 0;             // < 0: resource id -iconId; >= 0: index among the icon groups
};

// The file's bytes for a target: ASCII/UTF-8 text "COUNT#TARGET" with no line end.
std::string FormatShortcut(std::u16string_view target);

// Reads a shortcut file's bytes (UTF-8, or UTF-16LE with a byte-order mark). Nothing when the
// text has no "COUNT#" line or an empty command.
std::optional<Shortcut> ParseShortcut(std::span<const uint8_t> bytes);

// A command line split into its image (unquoted) and the rest (arguments, leading spaces
// removed): "\"\\Program Files\\x.exe\" -a" gives "\\Program Files\\x.exe" and "-a".
struct CommandParts {
    std::u16string image;
    std::u16string arguments;
};
CommandParts SplitCommand(std::u16string_view command);

}  // namespace coredll
