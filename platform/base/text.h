// UTF-8 <-> UTF-16 conversion and locale-independent case folding of UTF-16 text.
//
// Device text is UTF-16 (char16_t); host text (file names, the registry file) is UTF-8.
//
// Conversion policy:
//  - UTF-16 -> UTF-8: a well-formed surrogate pair becomes one 4-byte sequence; a lone
//    surrogate is encoded as its own 3-byte sequence (the "WTF-8" form), so CE names that hold
//    one survive a trip through the host and back.
//  - UTF-8 -> UTF-16: a 3-byte encoded surrogate decodes back to that code unit (so WTF-8 round
//    trips); every other invalid sequence (stray continuation byte, overlong form, value above
//    U+10FFFF, truncated sequence) becomes one U+FFFD per maximal invalid subpart.
//  - DecodeUtf8Strict refuses invalid input instead of replacing it (for files whose contents
//    must not be silently altered).
//
// Case folding covers ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic with the simple
// one-to-one mappings; it never consults the C library locale. The same folding is used for
// registry names, CE paths and window class names so that all of them agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

constexpr char16_t kReplacementChar = 0xFFFD;

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::optional<std::u16string> DecodeUtf8Strict(std::string_view text);

// The simple lower- and uppercase mappings. Characters without a case partner map to
// themselves; U+0130 (capital I with dot), U+0131 (dotless i) and U+017F (long s) are left
// alone so that neither of them merges with plain i/I/s.
char16_t ToLower(char16_t c);
char16_t ToUpper(char16_t c);
bool IsUpper(char16_t c);
bool IsLower(char16_t c);

// The key used for case-insensitive comparison: ToLower, and in addition final sigma folds to
// sigma and the micro sign to Greek mu, because their uppercase forms are the same letter.
char16_t FoldCase(char16_t c);

bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// Ordinal comparison of the folded code units: <0, 0 or >0.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
// A folded copy, for use as a map key.
std::u16string FoldedKey(std::u16string_view text);

std::u16string ToLower(std::u16string_view text);
std::u16string ToUpper(std::u16string_view text);

}  // namespace base
