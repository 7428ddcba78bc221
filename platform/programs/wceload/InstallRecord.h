// What an installation made, kept in \Windows\AppMgr\NAME.installed so that removal deletes
// exactly that. The file is UTF-8 text, one `Kind=value` line per item in the order the items
// were made (removal goes backwards, so a folder's contents go before the folder):
//
//   Name=Deft Knob
//   InstallDir=\Program Files\Deft Knob
//   SetupLibrary=\Windows\AppMgr\Deft Knob.dll
//   Folder=\Program Files\Deft Knob
//   File=\Program Files\Deft Knob\dknob.exe
//   Shortcut=\Windows\Start Menu\Programs\Deft Knob.lnk
//   Key=HKEY_CURRENT_USER\Software\Velmora
//   Value=HKEY_CURRENT_USER\Software\Velmora|Version
//
// Folder and Key lines name only folders and keys the installer created; they are removed
// when they are empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wceload {

enum class ItemKind { Folder, File, Shortcut, Key, Value };

struct RecordItem {
    ItemKind kind = ItemKind::File;
    std::u16string path;  // device path, or registry key for Key and Value
    std::u16string name;  // the value's name, for Value
};

struct InstallRecord {
    std::u16string name;
    std::u16string installDir;
    std::u16string setupLibrary;  // the installer's copy of the setup library, or empty
    std::vector<RecordItem> items;

    // Adds an item unless the record already has it.
    void add(ItemKind kind, const std::u16string& path, const std::u16string& name = u"");
    bool has(ItemKind kind, const std::u16string& path, const std::u16string& name = u"") const;
};

inline constexpr char16_t kAppMgrFolder[] = u"\\Windows\\AppMgr";

std::u16string RecordPath(const std::u16string& packageName);
std::u16string SetupLibraryCopyPath(const std::u16string& packageName);

enum class RecordState { Missing, Read, Damaged };
// The record's text (read from `path`, which errors name): Read when every line is good and the
// record is packageName's, Damaged (why says which line) otherwise; never Missing.
RecordState ParseRecord(std::string_view bytes, const std::u16string& packageName,
                        const std::u16string& path, InstallRecord* record, std::string* why);
std::string FormatRecord(const InstallRecord& record);   // the text ParseRecord reads
// The file's, from the device (Files.cpp).
RecordState ReadRecord(const std::u16string& packageName, InstallRecord* record, std::string* why);
bool WriteRecord(const InstallRecord& record);
void RemoveRecord(const std::u16string& packageName);

}  // namespace wceload
