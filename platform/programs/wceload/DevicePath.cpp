#include "DevicePath.h"

namespace wceload {

namespace {

constexpr size_t kMaxPath = 260;  // units, with the terminator
constexpr size_t kMaxComponent = 255;

bool ValidNameChar(char16_t c)
{
    if (c < 0x20) return false;
    switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*': return false;
    }
    return true;
}

}  // namespace

bool NormaliseDevicePath(std::u16string_view path, std::u16string* normal, std::string* why)
{
    if (path.empty()) {
        *why = "is empty";
        return false;
    }
    if (path[0] != u'\\' && path[0] != u'/') {
        *why = "is not a device path (it must start with \\)";
        return false;
    }
    if (path.size() > 1 && (path[1] == u'\\' || path[1] == u'/')) {
        *why = "is a network or device path, outside the device";
        return false;
    }
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == u'\\' || path[i] == u'/')) ++i;
        size_t start = i;
        while (i < path.size() && path[i] != u'\\' && path[i] != u'/') ++i;
        std::u16string_view part = path.substr(start, i - start);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (parts.empty()) {
                *why = "is outside the device (it climbs above the root)";
                return false;
            }
            parts.pop_back();
            continue;
        }
        for (char16_t c : part) {
            if (!ValidNameChar(c)) {
                *why = "holds a character a device file name cannot have";
                return false;
            }
        }
        if (part.find_first_not_of(u'.') == std::u16string_view::npos) {
            *why = "has a name made only of dots";
            return false;
        }
        if (part.size() > kMaxComponent) {
            *why = "has a name longer than 255 characters";
            return false;
        }
        parts.emplace_back(part);
    }
    std::u16string out;
    for (const auto& p : parts) out += u"\\" + p;
    if (out.empty()) out = u"\\";
    if (out.size() >= kMaxPath) {
        *why = "is longer than 259 characters";
        return false;
    }
    *normal = out;
    return true;
}

bool IsPlainFileName(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxComponent) return false;
    if (name.find_first_not_of(u'.') == std::u16string_view::npos) return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || !ValidNameChar(c)) return false;
    return true;
}

std::vector<std::u16string> ParentFolders(const std::u16string& path)
{
    std::vector<std::u16string> folders;
    for (size_t at = path.find(u'\\', 1); at != std::u16string::npos; at = path.find(u'\\', at + 1))
        folders.push_back(path.substr(0, at));
    return folders;
}

std::u16string JoinPath(const std::u16string& folder, std::u16string_view name)
{
    if (!folder.empty() && folder.back() == u'\\') return folder + std::u16string(name);
    return folder + u"\\" + std::u16string(name);
}

}  // namespace wceload
