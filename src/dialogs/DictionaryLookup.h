// "Dictionary Lookup": the word selected in the program in front, handed to the maker's
// dictionary, running or started for it.
#pragma once

#include <windows.h>

// The whole command: copy the selection, cut it down to a word, hand it over.
void DictionaryLookup();

// Brings the window forward and types Ctrl+C into it when top is set, sends the forms copy
// commands to it if it is a forms page, and does the same, without keys, for every window of
// its tree. False only when the window does not exist.
BOOL CopySelection(HWND window, BOOL top);

// Sends the word (or, with none, only brings the dictionary forward) to the running dictionary,
// or starts the dictionary with it as its start word. Tells the user when neither works.
void HandToDictionary(LPCWSTR word);

// The stored path of the dictionary's executable (MAX_PATH characters); false when there is
// none, it is not text, or it does not end within a path's length.
BOOL ReadDictionaryPath(LPWSTR path);

// The word of a text: from its first letter to its last, at most kMaxLookupWord characters
// (word holds kMaxLookupWord + 1). Empty when the text has no letter.
void TrimToWord(LPCWSTR text, LPWSTR word);
