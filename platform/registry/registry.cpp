#include "registry/registry.h"

#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reg {

struct Value {
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct Registry::Key {
    KeyId id = 0;
    std::u16string name;
    std::u16string folded;
    Key* parent = nullptr;
    int depth = 0;
    size_t pathLength = 0;   // of its full path, in UTF-16 units
    std::vector<std::unique_ptr<Key>> children;  // sorted by folded name
    std::vector<Value> values;                   // in the order first set
    std::unordered_map<std::u16string, size_t> valueIndex;  // folded name -> index in values
};

namespace {

using Key = Registry::Key;

// What a value takes in the file, at most: its name and data escaped or in hex, with the line.
uint64_t ValueBytes(size_t nameLength, size_t dataSize)
{
    return 32 + 3 * uint64_t(nameLength) + 4 * uint64_t(dataSize);
}

bool HasForbiddenChar(std::u16string_view name)
{
    return name.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string_view::npos;
}

bool ValidKeyName(std::u16string_view name)
{
    return !name.empty() && name.size() <= kMaxKeyNameLength && !HasForbiddenChar(name);
}

bool ValidValueName(std::u16string_view name)
{
    return name.size() <= kMaxValueNameLength && !HasForbiddenChar(name);
}

// Calls fn for each non-empty component of a backslash-separated path; stops when fn returns
// false and reports whether it ran to the end.
template <typename Fn>
bool ForEachComponent(std::u16string_view path, Fn fn)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start && !fn(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

auto ChildPosition(const Key* parent, const std::u16string& folded)
{
    return std::lower_bound(parent->children.begin(), parent->children.end(), folded,
                            [](const std::unique_ptr<Key>& k, const std::u16string& f) {
                                return k->folded < f;
                            });
}

Key* FindChild(const Key* parent, std::u16string_view name)
{
    std::u16string folded = base::FoldedKey(name);
    auto it = ChildPosition(parent, folded);
    if (it != parent->children.end() && (*it)->folded == folded)
        return it->get();
    return nullptr;
}

const Value* FindValue(const Key* key, std::u16string_view name)
{
    auto it = key->valueIndex.find(base::FoldedKey(name));
    return it == key->valueIndex.end() ? nullptr : &key->values[it->second];
}

ValueView ViewOf(const Value& v) { return ValueView{v.name, v.type, v.data}; }

}  // namespace

Registry::Registry()
{
    for (int i = 0; i < kRootCount; ++i) {
        m_roots[i] = std::make_unique<Key>();
        m_roots[i]->id = RootId(static_cast<Root>(i));
        m_roots[i]->name = std::u16string(kRoots[i].full);
        m_roots[i]->folded = base::FoldedKey(kRoots[i].full);
        m_roots[i]->pathLength = m_roots[i]->name.size();
        m_bytes += KeyBytes(m_roots[i].get());
        m_keys[m_roots[i]->id] = m_roots[i].get();
    }
}

Registry::~Registry() = default;

std::u16string_view Registry::RootName(Root root)
{
    return kRoots[static_cast<int>(root)].full;
}

std::optional<Root> Registry::ParseRoot(std::u16string_view name)
{
    for (int i = 0; i < kRootCount; ++i) {
        if (base::EqualsNoCase(name, kRoots[i].full) || base::EqualsNoCase(name, kRoots[i].brief))
            return static_cast<Root>(i);
    }
    return std::nullopt;
}

bool Registry::SplitFullPath(std::u16string_view path, Root* root, std::u16string_view* rest)
{
    size_t sep = path.find(u'\\');
    auto r = ParseRoot(path.substr(0, sep));
    if (!r)
        return false;
    *root = *r;
    *rest = sep == std::u16string_view::npos ? std::u16string_view() : path.substr(sep + 1);
    return true;
}

Registry::Key* Registry::Find(KeyId id) const
{
    auto it = m_keys.find(id);
    return it == m_keys.end() ? nullptr : it->second;
}

bool Registry::Alive(KeyId key) const { return Find(key) != nullptr; }

Registry::Key* Registry::Walk(Key* from, std::u16string_view subPath, RegStatus* why) const
{
    Key* at = from;
    RegStatus status = RegStatus::Ok;
    ForEachComponent(subPath, [&](std::u16string_view name) {
        if (!ValidKeyName(name)) {
            status = RegStatus::InvalidParameter;
            return false;
        }
        at = FindChild(at, name);
        if (!at) {
            status = RegStatus::NotFound;
            return false;
        }
        return true;
    });
    if (why)
        *why = status;
    return status == RegStatus::Ok ? at : nullptr;
}

KeyId Registry::Open(KeyId parent, std::u16string_view subPath, RegStatus* why) const
{
    Key* from = Find(parent);
    if (!from) {
        if (why)
            *why = RegStatus::KeyDeleted;
        return 0;
    }
    Key* key = Walk(from, subPath, why);
    return key ? key->id : 0;
}

uint64_t Registry::KeyBytes(const Key* key) const
{
    return 64 + 3 * uint64_t(key->pathLength);   // the key's line holds its full path
}

uint64_t Registry::TreeBytes(const Key* key) const
{
    uint64_t bytes = KeyBytes(key);
    for (const Value& v : key->values) bytes += ValueBytes(v.name.size(), v.data.size());
    for (const auto& child : key->children) bytes += TreeBytes(child.get());
    return bytes;
}

Registry::Key* Registry::AddChild(Key* parent, std::u16string_view name)
{
    auto key = std::make_unique<Key>();
    key->id = m_nextId++;
    key->name = std::u16string(name);
    key->folded = base::FoldedKey(name);
    key->parent = parent;
    key->depth = parent->depth + 1;
    key->pathLength = parent->pathLength + 1 + name.size();
    m_bytes += KeyBytes(key.get());
    Key* raw = key.get();
    parent->children.insert(ChildPosition(parent, raw->folded), std::move(key));
    m_keys[raw->id] = raw;
    return raw;
}

KeyId Registry::Create(KeyId parent, std::u16string_view subPath, bool* created, RegStatus* why)
{
    if (created)
        *created = false;
    Key* at = Find(parent);
    if (!at) {
        if (why)
            *why = RegStatus::KeyDeleted;
        return 0;
    }
    // Check the whole path first so that a bad component creates nothing.
    int depth = at->depth;
    bool valid = ForEachComponent(subPath, [&](std::u16string_view name) {
        return ValidKeyName(name) && ++depth <= kMaxKeyDepth;
    });
    if (!valid) {
        if (why)
            *why = RegStatus::InvalidParameter;
        return 0;
    }
    // What the keys still to be made would add, against the cap.
    uint64_t adding = 0;
    const Key* walk = at;
    size_t pathLength = at->pathLength;
    ForEachComponent(subPath, [&](std::u16string_view name) {
        pathLength += 1 + name.size();
        walk = walk ? FindChild(const_cast<Key*>(walk), name) : nullptr;
        if (!walk) adding += 64 + 3 * uint64_t(pathLength);
        return true;
    });
    if (m_capped && adding && m_bytes + adding > kMaxHiveBytes) {
        if (why)
            *why = RegStatus::NotEnoughMemory;
        return 0;
    }
    bool made = false;
    ForEachComponent(subPath, [&](std::u16string_view name) {
        Key* child = FindChild(at, name);
        made = !child;
        at = child ? child : AddChild(at, name);
        return true;
    });
    if (made)
        Changed();
    if (created)
        *created = made;
    if (why)
        *why = RegStatus::Ok;
    return at->id;
}

void Registry::Forget(Key* key)
{
    for (auto& child : key->children)
        Forget(child.get());
    m_keys.erase(key->id);
}

RegStatus Registry::DeleteKey(KeyId parent, std::u16string_view subPath)
{
    Key* from = Find(parent);
    if (!from)
        return RegStatus::KeyDeleted;
    RegStatus why;
    Key* key = Walk(from, subPath, &why);
    if (!key)
        return why;
    if (!key->parent)
        return RegStatus::AccessDenied;
    m_bytes -= std::min(m_bytes, TreeBytes(key));
    Forget(key);
    auto& siblings = key->parent->children;
    siblings.erase(ChildPosition(key->parent, key->folded));  // destroys the subtree
    Changed();
    return RegStatus::Ok;
}

RegStatus Registry::SetValue(KeyId id, std::u16string_view name, uint32_t type,
                             std::span<const uint8_t> data)
{
    Key* key = Find(id);
    if (!key)
        return RegStatus::KeyDeleted;
    if (!ValidValueName(name) || data.size() > kMaxValueSize)
        return RegStatus::InvalidParameter;
    std::u16string folded = base::FoldedKey(name);
    auto it = key->valueIndex.find(folded);
    const uint64_t old = it == key->valueIndex.end()
                             ? 0
                             : ValueBytes(name.size(), key->values[it->second].data.size());
    const uint64_t now = ValueBytes(name.size(), data.size());
    if (m_capped && now > old && m_bytes - std::min(m_bytes, old) + now > kMaxHiveBytes)
        return RegStatus::NotEnoughMemory;   // a change that shrinks the hive always goes
    m_bytes = m_bytes - std::min(m_bytes, old) + now;
    Value* v;
    if (it != key->valueIndex.end()) {
        v = &key->values[it->second];  // keeps its original spelling and position
    } else {
        key->valueIndex.emplace(std::move(folded), key->values.size());
        v = &key->values.emplace_back();
        v->name = std::u16string(name);
    }
    v->type = type;
    v->data.assign(data.begin(), data.end());
    Changed();
    return RegStatus::Ok;
}

RegStatus Registry::QueryValue(KeyId id, std::u16string_view name, ValueView* out) const
{
    Key* key = Find(id);
    if (!key)
        return RegStatus::KeyDeleted;
    const Value* v = FindValue(key, name);
    if (!v)
        return RegStatus::NotFound;
    *out = ViewOf(*v);
    return RegStatus::Ok;
}

RegStatus Registry::DeleteValue(KeyId id, std::u16string_view name)
{
    Key* key = Find(id);
    if (!key)
        return RegStatus::KeyDeleted;
    auto it = key->valueIndex.find(base::FoldedKey(name));
    if (it == key->valueIndex.end())
        return RegStatus::NotFound;
    size_t index = it->second;
    m_bytes -= std::min(m_bytes, ValueBytes(key->values[index].name.size(),
                                            key->values[index].data.size()));
    key->valueIndex.erase(it);
    key->values.erase(key->values.begin() + index);
    for (auto& [folded, i] : key->valueIndex) {
        if (i > index)
            --i;
    }
    Changed();
    return RegStatus::Ok;
}

RegStatus Registry::EnumKey(KeyId id, uint32_t index, std::u16string_view* name) const
{
    Key* key = Find(id);
    if (!key)
        return RegStatus::KeyDeleted;
    if (index >= key->children.size())
        return RegStatus::NoMoreItems;
    *name = key->children[index]->name;
    return RegStatus::Ok;
}

RegStatus Registry::EnumValue(KeyId id, uint32_t index, ValueView* out) const
{
    Key* key = Find(id);
    if (!key)
        return RegStatus::KeyDeleted;
    if (index >= key->values.size())
        return RegStatus::NoMoreItems;
    *out = ViewOf(key->values[index]);
    return RegStatus::Ok;
}

RegStatus Registry::QueryInfo(KeyId id, KeyInfo* info) const
{
    Key* key = Find(id);
    if (!key)
        return RegStatus::KeyDeleted;
    *info = KeyInfo{};
    info->subkeys = static_cast<uint32_t>(key->children.size());
    for (const auto& child : key->children)
        info->maxSubkeyNameLength =
            std::max(info->maxSubkeyNameLength, static_cast<uint32_t>(child->name.size()));
    info->values = static_cast<uint32_t>(key->values.size());
    for (const Value& v : key->values) {
        info->maxValueNameLength =
            std::max(info->maxValueNameLength, static_cast<uint32_t>(v.name.size()));
        info->maxValueSize = std::max(info->maxValueSize, static_cast<uint32_t>(v.data.size()));
    }
    return RegStatus::Ok;
}

std::u16string Registry::PathOf(KeyId id) const
{
    const Key* key = Find(id);
    if (!key)
        return {};
    std::vector<const Key*> chain;
    for (; key; key = key->parent)
        chain.push_back(key);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += u'\\';
        path += (*it)->name;
    }
    return path;
}

// ---- REGEDIT4 writing -------------------------------------------------------------------------

namespace {

void AppendQuoted(std::string& out, std::u16string_view text)
{
    out += '"';
    for (char c : base::Utf16ToUtf8(text)) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// Whether REG_SZ bytes are reproduced exactly by writing them as a quoted string.
bool FitsQuotedString(std::span<const uint8_t> data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    size_t units = data.size() / 2;
    auto unit = [&](size_t i) { return char16_t(data[2 * i] | (data[2 * i + 1] << 8)); };
    if (unit(units - 1) != 0)
        return false;
    for (size_t i = 0; i + 1 < units; ++i) {
        char16_t c = unit(i);
        if (c < 0x20)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= units || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::u16string UnitsOf(std::span<const uint8_t> data)
{
    std::u16string s(data.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    return s;
}

void AppendHex(std::string& out, size_t lineStart, std::span<const uint8_t> data)
{
    static const char kDigits[] = "0123456789abcdef";
    size_t column = out.size() - lineStart;
    for (size_t i = 0; i < data.size(); ++i) {
        // Wrap like regedit: keep lines under 80 columns, continuing with a backslash.
        if (i > 0 && column + 3 > 78) {
            out += "\\\n  ";
            column = 2;
        }
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
        column += 2;
        if (i + 1 < data.size()) {
            out += ',';
            ++column;
        }
    }
}

void AppendValue(std::string& out, const Value& v)
{
    size_t lineStart = out.size();
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name);
    out += '=';
    if (v.type == kRegSz && FitsQuotedString(v.data)) {
        std::u16string text = UnitsOf(v.data);
        text.pop_back();  // the terminator
        AppendQuoted(out, text);
    } else if (v.type == kRegDword && v.data.size() == 4) {
        char buf[16];
        uint32_t d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (uint32_t(v.data[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        if (v.type == kRegBinary) {
            out += "hex:";
        } else {
            char buf[24];
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
        }
        AppendHex(out, lineStart, v.data);
    }
    out += '\n';
}

void AppendKey(std::string& out, const Key* key, const std::string& parentPath)
{
    std::string path = parentPath.empty() ? base::Utf16ToUtf8(key->name)
                                          : parentPath + '\\' + base::Utf16ToUtf8(key->name);
    // Every key below a root gets a section so that empty keys survive too.
    if (key->parent || !key->values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& v : key->values)
            AppendValue(out, v);
        out += '\n';
    }
    for (const auto& child : key->children)
        AppendKey(out, child.get(), path);
}

}  // namespace

std::string Registry::ToRegedit4() const
{
    std::string out = "REGEDIT4\n\n";
    for (const auto& root : m_roots)
        AppendKey(out, root.get(), {});
    return out;
}

// ---- REGEDIT4 reading -------------------------------------------------------------------------

namespace {

struct ParseFailure {
    int line;
    std::string message;
};

// Reads the text line by line. A line is the text up to '\n' without a trailing '\r'.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(std::string_view* line)
    {
        if (m_pos >= m_text.size())
            return false;
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view l = m_text.substr(m_pos, end - m_pos);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        m_pos = end + 1;
        ++m_line;
        *line = l;
        return true;
    }
    int LineNumber() const { return m_line; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view s, size_t* i)
{
    while (*i < s.size() && IsBlank(s[*i]))
        ++*i;
}

bool OnlyBlanksFrom(std::string_view s, size_t i)
{
    SkipBlanks(s, &i);
    return i == s.size();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(std::string_view s, size_t i, std::string_view prefix)
{
    if (s.size() - i < prefix.size())
        return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        char c = s[i + k];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != prefix[k])
            return false;
    }
    return true;
}

// Reads 1 to 8 hex digits.
bool ParseHexNumber(std::string_view s, size_t* i, uint32_t* value)
{
    uint32_t v = 0;
    size_t start = *i;
    while (*i < s.size() && HexDigit(s[*i]) >= 0) {
        if (*i - start == 8)
            return false;
        v = (v << 4) | uint32_t(HexDigit(s[*i]));
        ++*i;
    }
    *value = v;
    return *i > start;
}

class Parser {
public:
    Parser(std::string_view text, Registry& reg) : m_lines(text), m_reg(reg) {}

    std::optional<ParseFailure> Run();

private:
    std::optional<ParseFailure> Fail(std::string message)
    {
        return ParseFailure{m_lines.LineNumber(), std::move(message)};
    }
    std::optional<ParseFailure> Section(std::string_view line, size_t i);
    std::optional<ParseFailure> ValueLine(std::string_view line, size_t i);
    std::optional<ParseFailure> Quoted(std::string_view line, size_t* i, std::u16string* out);
    std::optional<ParseFailure> HexBytes(std::string_view line, size_t i,
                                         std::vector<uint8_t>* out);

    LineReader m_lines;
    Registry& m_reg;
    KeyId m_key = 0;
};

std::optional<ParseFailure> Parser::Run()
{
    std::string_view line;
    if (!m_lines.Next(&line))
        return ParseFailure{1, "expected the REGEDIT4 header"};
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (line.substr(0, 8) != "REGEDIT4" || !OnlyBlanksFrom(line, 8))
        return Fail("expected the REGEDIT4 header");
    while (m_lines.Next(&line)) {
        size_t i = 0;
        SkipBlanks(line, &i);
        if (i == line.size() || line[i] == ';')
            continue;
        std::optional<ParseFailure> failure;
        if (line[i] == '[')
            failure = Section(line, i + 1);
        else if (line[i] == '"' || line[i] == '@')
            failure = ValueLine(line, i);
        else
            failure = Fail("expected a [key] section or a value");
        if (failure)
            return failure;
    }
    return std::nullopt;
}

std::optional<ParseFailure> Parser::Section(std::string_view line, size_t i)
{
    size_t close = line.rfind(']');
    if (close == std::string_view::npos || close < i)
        return Fail("expected ']' at the end of the key name");
    if (!OnlyBlanksFrom(line, close + 1))
        return Fail("unexpected text after ']'");
    if (i < close && line[i] == '-')
        return Fail("key deletions ([-...]) are not supported");
    auto path = base::DecodeUtf8Strict(line.substr(i, close - i));
    if (!path)
        return Fail("invalid UTF-8 in key name");
    // Only the full root names are accepted here; the short forms are for tools.
    std::u16string_view full = *path;
    size_t sep = full.find(u'\\');
    std::optional<Root> root;
    for (int r = 0; r < kRootCount; ++r) {
        if (base::EqualsNoCase(full.substr(0, sep), kRoots[r].full))
            root = static_cast<Root>(r);
    }
    if (!root)
        return Fail("unknown root key");
    std::u16string_view rest;
    if (sep != std::u16string_view::npos) {
        rest = full.substr(sep + 1);
        if (rest.empty() || rest.front() == u'\\' || rest.back() == u'\\' ||
            rest.find(u"\\\\") != std::u16string_view::npos)
            return Fail("empty key name in path");
    }
    RegStatus why;
    m_key = m_reg.Create(Registry::RootId(*root), rest, nullptr, &why);
    if (!m_key)
        return Fail("key name longer than 255 characters, nested too deeply or holding NUL");
    return std::nullopt;
}

std::optional<ParseFailure> Parser::Quoted(std::string_view line, size_t* i, std::u16string* out)
{
    std::string bytes;
    size_t k = *i + 1;  // past the opening quote
    for (;; ++k) {
        if (k >= line.size())
            return Fail("unterminated string");
        char c = line[k];
        if (c == '"')
            break;
        if (c == '\\') {
            if (k + 1 >= line.size() || (line[k + 1] != '\\' && line[k + 1] != '"'))
                return Fail("unknown escape in string (only \\\\ and \\\" are allowed)");
            c = line[++k];
        }
        bytes += c;
    }
    *i = k + 1;
    auto text = base::DecodeUtf8Strict(bytes);
    if (!text)
        return Fail("invalid UTF-8 in string");
    *out = std::move(*text);
    return std::nullopt;
}

std::optional<ParseFailure> Parser::HexBytes(std::string_view line, size_t i,
                                             std::vector<uint8_t>* out)
{
    SkipBlanks(line, &i);
    if (i == line.size())
        return std::nullopt;  // no data
    if (line[i] == '\\' && OnlyBlanksFrom(line, i + 1)) {
        // Data that starts on the next line (after a long value name).
        if (!m_lines.Next(&line))
            return Fail("end of file after '\\' continuation");
        i = 0;
    }
    for (;;) {
        SkipBlanks(line, &i);
        int hi = i < line.size() ? HexDigit(line[i]) : -1;
        if (hi < 0)
            return Fail("expected a hex byte");
        int value = hi;
        ++i;
        if (i < line.size() && HexDigit(line[i]) >= 0)
            value = value * 16 + HexDigit(line[i++]);
        if (out->size() == kMaxValueSize)
            return Fail("value data larger than 1 MiB");
        out->push_back(static_cast<uint8_t>(value));
        SkipBlanks(line, &i);
        if (i == line.size())
            return std::nullopt;
        if (line[i] != ',')
            return Fail("expected ',' between hex bytes");
        ++i;
        SkipBlanks(line, &i);
        if (i < line.size() && line[i] == '\\' && OnlyBlanksFrom(line, i + 1)) {
            if (!m_lines.Next(&line))
                return Fail("end of file after '\\' continuation");
            i = 0;
        }
    }
}

std::optional<ParseFailure> Parser::ValueLine(std::string_view line, size_t i)
{
    if (!m_key)
        return Fail("value outside a [key] section");
    std::u16string name;
    if (line[i] == '@') {
        ++i;
    } else if (auto failure = Quoted(line, &i, &name)) {
        return failure;
    }
    SkipBlanks(line, &i);
    if (i >= line.size() || line[i] != '=')
        return Fail("expected '=' after value name");
    ++i;
    SkipBlanks(line, &i);

    uint32_t type;
    std::vector<uint8_t> data;
    if (i < line.size() && line[i] == '"') {
        std::u16string text;
        if (auto failure = Quoted(line, &i, &text))
            return failure;
        if (!OnlyBlanksFrom(line, i))
            return Fail("unexpected text after string");
        type = kRegSz;
        text += u'\0';
        for (char16_t c : text) {
            data.push_back(static_cast<uint8_t>(c & 0xFF));
            data.push_back(static_cast<uint8_t>(c >> 8));
        }
    } else if (StartsWithNoCase(line, i, "dword:")) {
        i += 6;
        uint32_t d;
        if (!ParseHexNumber(line, &i, &d) || !OnlyBlanksFrom(line, i))
            return Fail("expected up to 8 hex digits after dword:");
        type = kRegDword;
        data = {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
    } else if (StartsWithNoCase(line, i, "hex:")) {
        type = kRegBinary;
        if (auto failure = HexBytes(line, i + 4, &data))
            return failure;
    } else if (StartsWithNoCase(line, i, "hex(")) {
        i += 4;
        if (!ParseHexNumber(line, &i, &type) || line.substr(i, 2) != "):")
            return Fail("expected hex(type): with a hex type number");
        if (auto failure = HexBytes(line, i + 2, &data))
            return failure;
    } else if (i < line.size() && line[i] == '-') {
        return Fail("value deletions (=-) are not supported");
    } else {
        return Fail("expected a string, dword: or hex data after '='");
    }
    if (m_reg.SetValue(m_key, name, type, data) != RegStatus::Ok)
        return Fail("value name longer than 16383 characters or holding NUL");
    return std::nullopt;
}

}  // namespace

bool Registry::FromRegedit4(std::string_view text, std::string* error)
{
    Registry fresh;
    fresh.m_nextId = m_nextId;  // ids of the current keys must never be handed out again
    fresh.m_capped = false;
    Parser parser(text, fresh);
    if (auto failure = parser.Run()) {
        if (error)
            *error = "line " + std::to_string(failure->line) + ": " + failure->message;
        return false;
    }
    for (int i = 0; i < kRootCount; ++i)
        std::swap(m_roots[i], fresh.m_roots[i]);
    std::swap(m_keys, fresh.m_keys);
    m_nextId = fresh.m_nextId;
    m_bytes = fresh.m_bytes;
    Changed();
    m_savedChanges = m_changes;
    return true;
}

// ---- Files ------------------------------------------------------------------------------------

namespace {

// Far above what the hive cap lets the server write: a file the server saved always loads.
constexpr size_t kMaxFileSize = 1024u << 20;

std::string Errno(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames path to path.bad-N for the first N that is free, never replacing an existing file.
bool MoveAside(const std::string& path, std::string* movedTo, std::string* error)
{
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = path + ".bad-" + std::to_string(n);
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            *movedTo = candidate;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // The file system cannot rename without replacing: a hard link fails the same way
            // when the name is taken.
            if (link(path.c_str(), candidate.c_str()) == 0) {
                unlink(path.c_str());
                *movedTo = candidate;
                return true;
            }
            if (errno == EEXIST)
                continue;
        }
        *error = Errno("cannot move " + path + " aside");
        return false;
    }
    *error = "cannot move " + path + " aside: too many earlier bad files";
    return false;
}

}  // namespace

LoadResult Registry::Load(const std::string& path)
{
    LoadResult result;
    std::string problem;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) {
            FromRegedit4("REGEDIT4\n", nullptr);
            return result;
        }
        problem = Errno("cannot open");
    } else {
        struct stat st;
        std::string text;
        if (fstat(fd, &st) != 0) {
            problem = Errno("cannot stat");
        } else if (!S_ISREG(st.st_mode)) {
            problem = "not a regular file";
        } else if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
            problem = "larger than 1 GiB";
        } else {
            char buf[65536];
            for (;;) {
                ssize_t n = read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    problem = Errno("cannot read");
                    break;
                }
                if (n == 0)
                    break;
                text.append(buf, static_cast<size_t>(n));
                if (text.size() > kMaxFileSize) {
                    problem = "larger than 1 GiB";
                    break;
                }
            }
        }
        close(fd);
        std::string where;
        if (problem.empty() && !FromRegedit4(text, &where))
            problem = where;
    }
    if (problem.empty())
        return result;

    result.ok = false;
    result.error = path + " " + problem;
    std::string moveError;
    if (MoveAside(path, &result.keptAs, &moveError))
        result.error += "; kept as " + result.keptAs;
    else
        result.error += "; " + moveError;
    return result;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error)
{
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = Errno("cannot create " + tmp);
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = Errno("cannot write " + tmp);
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        *error = Errno("cannot flush " + tmp);
        unlink(tmp.c_str());
        return false;
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        *error = Errno("cannot rename " + tmp + " to " + path);
        unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

SaveResult Registry::SaveAtomic(const std::string& path)
{
    SaveResult result;
    uint64_t saving = m_changes;
    if (!WriteFileAtomic(path, ToRegedit4(), &result.error)) {
        result.ok = false;
        return result;
    }
    m_savedChanges = saving;
    return result;
}

}  // namespace reg
