// What passes between the program and the maker's dictionary, and the commands that make a
// forms page copy its selection.
#pragma once

#include <windows.h>

// The running dictionary's quick-lookup window; it takes a word by WM_COPYDATA.
const WCHAR kQuickLookupClass[] = TEXT("WCE_VelmoraQuickLookup");

// Under the program's key: the dictionary's executable, recorded when a lookup finds it running.
const WCHAR kDictionaryValue[] = TEXT("Dictionary");

// The dictionary reads its start word from here when it starts.
const WCHAR kDictionarySettingsKey[] = TEXT("Software\\Velmora\\lexicard\\settings");
const WCHAR kStartWordValue[] = TEXT("StartWord");

// Forms pages do not take Ctrl+C; these two commands make them copy their selection.
const WCHAR kFormsPageClass[] = TEXT("ASFORM");
const WPARAM kFormsCopyCommand = 5022;
// How long a send to another program may wait: a peer that has stopped reading its messages
// gives up at once (SMTO_ABORTIFHUNG), a slow one gets this long.
const UINT kPeerSendTimeoutMs = 5000;
const WPARAM kFormsCopyAccelerator = MAKELONG(22202, 1);    // 87738

// A word handed to the dictionary: at most this many characters, beginning with a letter.
const int kMaxLookupWord = 64;

const WCHAR kLookupTitle[] = TEXT("Dictionary Lookup");
const WCHAR kDictionaryNotLocated[] =
    TEXT("Velmora Dictionary software could not be located. Please start the dictionary first, ")
    TEXT("then try again.");
const WCHAR kDictionaryNotStarted[] =
    TEXT("Velmora Dictionary software could not be started. Please start the dictionary first, ")
    TEXT("then try again.");
