// CE's text shortcut format: writing and reading "COUNT#COMMAND[?ICON]".
#include "shell/shortcut_text.h"

#include "base/text.h"

namespace coredll {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::u16string Decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        return text;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        bytes = bytes.subspan(3);
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto text = base::DecodeUtf8Strict(raw)) return *text;
    // Files written by other tools in a single-byte code page: read the bytes as Latin-1.
    std::u16string text;
    for (uint8_t b : bytes) text.push_back(char16_t(b));
    return text;
}

// Parses "COUNT#REST" (COUNT: digits, possibly none); the text after '#' or nothing.
std::optional<std::u16string_view> AfterCount(std::u16string_view line)
{
    size_t i = 0;
    while (i < line.size() && line[i] >= u'0' && line[i] <= u'9') ++i;
    if (i > 9 || i >= line.size() || line[i] != u'#') return std::nullopt;
    return line.substr(i + 1);
}

// "module,-101" / "module,2" / "module".
void ParseIcon(std::u16string_view text, Shortcut& out)
{
    text = Trim(text);
    size_t comma = text.rfind(u',');
    std::u16string_view module = comma == std::u16string_view::npos ? text : text.substr(0, comma);
    int id = 0;
    if (comma != std::u16string_view::npos) {
        std::u16string_view number = Trim(text.substr(comma + 1));
        bool negative = !number.empty() && number[0] == u'-';
        if (negative) number.remove_prefix(1);
        if (number.empty() || number.size() > 5) return;
        for (char16_t c : number) {
            if (c < u'0' || c > u'9') return;
            id = id * 10 + (c - u'0');
        }
        if (id > 0xFFFF) return;
        if (negative) id = -id;
    }
    module = Trim(module);
    if (module.size() >= 2 && module.front() == u'"' && module.back() == u'"')
        module = module.substr(1, module.size() - 2);
    if (module.empty()) return;
    out.iconModule = std::u16string(module);
    out.iconId = id;
}

}  // namespace

std::string FormatShortcut(std::u16string_view target)
{
    return std::to_string(target.size()) + "#" + base::Utf16ToUtf8(target);
}

std::optional<Shortcut> ParseShortcut(std::span<const uint8_t> bytes)
{
    if (bytes.size() > kMaxShortcutFileBytes) return std::nullopt;
    std::u16string text = Decode(bytes);
    std::u16string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find_first_of(u"\r\n");
        std::u16string_view line = Trim(rest.substr(0, end));
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        if (line.empty() || line[0] == u';') continue;
        auto body = AfterCount(line);
        if (!body) return std::nullopt;
        // The icon part starts at the first '?' outside quotes ('?' is not a file name
        // character, so a quoted one can only be an argument).
        size_t question = std::u16string_view::npos;
        bool quoted = false;
        for (size_t i = 0; i < body->size(); ++i) {
            char16_t c = (*body)[i];
            if (c == u'"') quoted = !quoted;
            else if (c == u'?' && !quoted) {
                question = i;
                break;
            }
        }
        Shortcut out;
        out.command = std::u16string(Trim(body->substr(0, question)));
        if (out.command.empty()) return std::nullopt;
        if (question != std::u16string_view::npos) ParseIcon(body->substr(question + 1), out);
        return out;
    }
    return std::nullopt;
}

CommandParts SplitCommand(std::u16string_view command)
{
    command = Trim(command);
    CommandParts parts;
    size_t end;
    if (!command.empty() && command[0] == u'"') {
        size_t close = command.find(u'"', 1);
        parts.image = std::u16string(command.substr(1, close == std::u16string_view::npos
                                                           ? std::u16string_view::npos
                                                           : close - 1));
        end = close == std::u16string_view::npos ? command.size() : close + 1;
    } else {
        end = 0;
        while (end < command.size() && !IsSpace(command[end])) ++end;
        parts.image = std::u16string(command.substr(0, end));
    }
    parts.arguments = std::u16string(Trim(command.substr(end)));
    return parts;
}

}  // namespace coredll
