#include "InstallRecord.h"

#include "DevicePath.h"
#include "Manifest.h"
#include "Text.h"

#include <windows.h>

namespace wceload {

namespace {

const struct {
    ItemKind kind;
    const char16_t* key;
} kKinds[] = {
    {ItemKind::Folder, u"Folder"}, {ItemKind::File, u"File"},   {ItemKind::Shortcut, u"Shortcut"},
    {ItemKind::Key, u"Key"},       {ItemKind::Value, u"Value"},
};

const char16_t* KindKey(ItemKind kind)
{
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.key;
    return u"File";
}

bool ValidPath(const std::u16string& path)
{
    std::u16string normal;
    std::string why;
    return NormaliseDevicePath(path, &normal, &why) && normal == path && path != u"\\";
}

bool ValidKey(const std::u16string& key)
{
    HKEY root;
    std::u16string sub, rootName;
    return SplitRegistryKey(key, &root, &sub, &rootName) && !sub.empty();
}

}  // namespace

void InstallRecord::add(ItemKind kind, const std::u16string& path, const std::u16string& valueName)
{
    if (!has(kind, path, valueName)) items.push_back(RecordItem{kind, path, valueName});
}

bool InstallRecord::has(ItemKind kind, const std::u16string& path,
                        const std::u16string& valueName) const
{
    for (const auto& item : items)
        if (item.kind == kind && SameText(item.path, path) && SameText(item.name, valueName))
            return true;
    return false;
}

std::u16string RecordPath(const std::u16string& packageName)
{
    return JoinPath(kAppMgrFolder, packageName + u".installed");
}

std::u16string SetupLibraryCopyPath(const std::u16string& packageName)
{
    return JoinPath(kAppMgrFolder, packageName + u".dll");
}

RecordState ParseRecord(std::string_view bytes, const std::u16string& packageName,
                        const std::u16string& path, InstallRecord* record, std::string* why)
{
    *record = InstallRecord{};
    auto text = DecodeUtf8(bytes);
    if (!text) {
        *why = Narrow(path) + " is not UTF-8 text";
        return RecordState::Damaged;
    }
    int number = 0;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find(u'\n', start);
        if (end == std::u16string::npos) end = text->size();
        std::u16string_view raw = std::u16string_view(*text).substr(start, end - start);
        start = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == u'\r') raw.remove_suffix(1);
        std::u16string line = Trim(raw);
        if (line.empty() || line[0] == u'#') continue;
        // The value is what follows '=' exactly as written: a path the installer made may end
        // in a blank, and removal must name that path and no other. Nothing the installer
        // records holds a control character; one here (a CR the line's end left, say) would
        // name something other than what was made.
        size_t eq = raw.find(u'=');
        std::u16string key = eq == std::u16string::npos ? line : Trim(raw.substr(0, eq));
        std::u16string value = eq == std::u16string::npos ? u"" : std::u16string(raw.substr(eq + 1));
        bool ok = eq != std::u16string::npos && !HoldsControlCharacter(value);
        if (ok && key == u"Name") {
            record->name = value;
        } else if (ok && key == u"InstallDir") {
            record->installDir = value;
            ok = ValidPath(value);
        } else if (ok && key == u"SetupLibrary") {
            record->setupLibrary = value;
            ok = ValidPath(value);
        } else if (ok) {
            bool known = false;
            for (const auto& k : kKinds) {
                if (key != k.key) continue;
                known = true;
                RecordItem item{k.kind, value, u""};
                if (k.kind == ItemKind::Value) {
                    size_t bar = value.find(u'|');
                    ok = bar != std::u16string::npos;
                    if (ok) {
                        item.path = value.substr(0, bar);
                        item.name = value.substr(bar + 1);
                    }
                }
                if (ok)
                    ok = k.kind == ItemKind::Key || k.kind == ItemKind::Value
                             ? ValidKey(item.path)
                             : ValidPath(item.path);
                if (ok) record->items.push_back(std::move(item));
            }
            ok = ok && known;
        }
        if (!ok) {
            *why = Narrow(path) + " line " + std::to_string(number) + " is damaged";
            return RecordState::Damaged;
        }
    }
    if (!SameText(record->name, packageName)) {
        *why = Narrow(path) + " is the record of another package";
        return RecordState::Damaged;
    }
    return RecordState::Read;
}

std::string FormatRecord(const InstallRecord& record)
{
    std::u16string text =
        u"# What the installer made for this package; removal deletes exactly this.\n";
    text += u"Name=" + record.name + u"\n";
    // A record read without a folder (a damaged one, say) is written back without one: an
    // empty InstallDir line would make the record unreadable.
    if (!record.installDir.empty()) text += u"InstallDir=" + record.installDir + u"\n";
    if (!record.setupLibrary.empty()) text += u"SetupLibrary=" + record.setupLibrary + u"\n";
    for (const auto& item : record.items) {
        text += std::u16string(KindKey(item.kind)) + u"=" + item.path;
        if (item.kind == ItemKind::Value) text += u"|" + item.name;
        text += u"\n";
    }
    return EncodeUtf8(text);
}

}  // namespace wceload
