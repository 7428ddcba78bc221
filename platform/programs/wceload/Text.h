// Text helpers of the installer: UTF-8 files to UTF-16 and back, trimming, splitting and the
// case-insensitive comparison used to spot two manifest lines naming the same thing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wceload {

// Strict UTF-8 decoding: nullopt for malformed input (overlong forms, surrogates, truncation).
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u16string_view text);
// For messages: device text shown in a UTF-8 log line, each control character in caret notation
// ("^J" for a line break), so that a message stays one line whatever the text holds.
std::string Narrow(std::u16string_view text);
std::u16string Widen(std::string_view ascii);

std::u16string Trim(std::u16string_view text);
// Whether text holds a character below U+0020 (tab, CR, LF and the other controls).
bool HoldsControlCharacter(std::u16string_view text);
// Splits at the first `count - 1` separators, so the last field keeps any further ones.
std::vector<std::u16string> SplitFields(std::u16string_view text, char16_t separator, size_t count);

char16_t FoldChar(char16_t c);
bool SameText(std::u16string_view a, std::u16string_view b);
std::u16string Folded(std::u16string_view text);

// Reads a whole file through the device's file API; nullopt if it cannot (last error set).
std::optional<std::string> ReadWholeFile(const std::u16string& path, size_t limit);
// Writes a file through a temporary beside it and then puts it in place, so a reader sees the old
// contents or the new, never half of them.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes);

}  // namespace wceload
