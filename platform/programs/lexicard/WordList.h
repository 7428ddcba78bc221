// The dictionary's word list: entries read from a UTF-8 text file, found by headword without
// regard to case. Plain C++, so that it can be tested off the device.
//
// One entry per line: HEADWORD <tab> PART OF SPEECH <tab> DEFINITION, or HEADWORD <tab>
// DEFINITION. Blank lines and lines starting with '#' are skipped, as are lines without a tab
// or with an empty headword. Broken UTF-8 reads as U+FFFD; fields are cut to their limits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexicard {

struct Entry {
    std::u16string word;
    std::u16string part;         // may be empty
    std::u16string definition;
};

class WordList {
public:
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxWord = 64;
    static constexpr size_t kMaxDefinition = 1024;

    // Replaces the list with the entries of a file's text (at most kMaxFileBytes are read).
    void Parse(std::string_view utf8);
    size_t Size() const { return items_.size(); }

    // The entry of a headword, ignoring case; null when there is none.
    const Entry* Find(std::u16string_view word) const;
    // The first entry at or after the word in the list's order (the one a reader would look at
    // next); null past the end.
    const Entry* Nearest(std::u16string_view word) const;

private:
    struct Item {
        std::u16string key;   // the folded headword
        Entry entry;
    };
    std::vector<Item>::const_iterator LowerBound(const std::u16string& key) const;

    std::vector<Item> items_;   // sorted by key, no two alike
};

// The word with letters folded to lower case (ASCII, Latin-1 and Latin Extended-A).
std::u16string Fold(std::u16string_view word);

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace lexicard
