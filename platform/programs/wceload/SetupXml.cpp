/*
 * Turns the text of a _setup.xml into a Manifest, collecting problems as messages with line
 * numbers instead of stopping at the first. ParseSetupXml has libxml2 build the tree, then a
 * Reader walks it: the Install characteristic first, because paths elsewhere may use its
 * directory, then file and registry characteristics in document order. Attribute text goes through
 * translated and, for paths, devicePath before it reaches the manifest. Those helpers and fail
 * share one error list, and the parse succeeds only if that list is empty at the end.
 */
#include "SetupXml.h"

#include "DevicePath.h"
#include "Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>

namespace wceload {

namespace {

// The folders of a Pocket PC that the CE strings stand for.
const struct {
    // Written without percent signs and matched exactly, case included.
    const char16_t* name;
    // No trailing backslash: the text after the closing percent sign brings its own, so
    // "%CE2%\a.exe" becomes "\Windows\a.exe".
    const char16_t* folder;
} kCeStrings[] = {
    {u"CE1", u"\\Program Files"},
    {u"CE2", u"\\Windows"},
    {u"CE4", u"\\Windows\\StartUp"},
    {u"CE5", u"\\My Documents"},
    {u"CE8", u"\\Program Files\\Games"},
    {u"CE11", u"\\Windows\\Start Menu\\Programs"},
    {u"CE14", u"\\Windows\\Start Menu\\Programs\\Games"},
    {u"CE15", u"\\Windows\\Fonts"},
    {u"CE17", u"\\Windows\\Start Menu"},
};

std::string At(long line) { return "line " + std::to_string(line) + ": "; }

// ASCII only. These are the characters that may stand between two percent signs; any other one
// ends the word and leaves the first percent sign literal.
bool IsWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// Strings from libxml2 come from its own allocator, so they must go back through xmlFree and not
// through delete.
struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};

// An attribute's value as device text; nullopt when absent. libxml2 hands out UTF-8 only.
std::optional<std::u16string> Attribute(xmlNode* node, const char* name)
{
    // xmlGetProp returns a copy that the caller owns; the pointer frees it on each way out.
    std::unique_ptr<xmlChar, XmlFree> value(xmlGetProp(node, BAD_CAST name));
    if (!value) return std::nullopt;
    // A value that does not decode becomes an empty string, so it counts as present, unlike a
    // missing attribute.
    return DecodeUtf8(reinterpret_cast<const char*>(value.get())).value_or(u"");
}

// The type is tested before the name, so a node that is not an element never matches. Case matters
// in the name.
bool Named(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// Elements only: comments and white space between them carry nothing; any other text is an error.
std::vector<xmlNode*> Children(xmlNode* parent, std::vector<std::string>* errors)
{
    // The pointers belong to the document and are valid only until it is freed. Stray text is
    // reported, yet the elements are still returned, so that one run can report problems inside
    // them too.
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            out.push_back(n);
        } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (!xmlIsBlankNode(n))
                errors->push_back(At(xmlGetLineNo(n)) + "text where only elements may be");
        } else if (n->type == XML_ENTITY_REF_NODE) {
            // References stay in the tree as nodes because the parser is not asked to substitute
            // them.
            errors->push_back(At(xmlGetLineNo(n)) +
                              "an entity reference where only elements may be");
        }
    }
    return out;
}

// Decodes into bytes, skipping white space, and appends as it goes, so on failure bytes may hold a
// part. Empty text succeeds with no bytes.
bool Base64(std::u16string_view text, std::vector<BYTE>* bytes)
{
    unsigned bits = 0;
    int count = 0;
    size_t pad = 0;
    for (char16_t c : text) {
        int v;
        if (c >= u'A' && c <= u'Z') v = c - u'A';
        else if (c >= u'a' && c <= u'z') v = c - u'a' + 26;
        else if (c >= u'0' && c <= u'9') v = c - u'0' + 52;
        else if (c == u'+') v = 62;
        else if (c == u'/') v = 63;
        else if (c == u'=') { ++pad; continue; }
        else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
        else return false;
        if (pad) return false;  // data after padding
        // bits holds the count bits not yet written. For "TWE=": T (19) and W (22) give 1238 with
        // 12 bits, so 1238 >> 4 = 0x4D is written and 6 stays; E (4) gives 388 with 10 bits, so
        // 388 >> 2 = 0x61 is written and 0 stays.
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes->push_back(BYTE(bits >> count));
            // Drops the bits just written; without this they would spoil the final test for zero.
            bits &= (1u << count) - 1;
        }
    }
    // Leftover bits must be zero: "TWF=" would leave 1 after its second byte and fails.
    return pad <= 2 && bits == 0;
}

// Decimal with an optional sign. Negative numbers come back as two's complement, so "-1" gives
// 0xFFFFFFFF; value is untouched on failure.
bool Integer(std::u16string_view text, DWORD* value)
{
    bool negative = !text.empty() && text[0] == u'-';
    if (negative || (!text.empty() && text[0] == u'+')) text.remove_prefix(1);
    // Ten digits are enough for 2147483648 and cannot overflow the long long below. Leading zeros
    // count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    long long v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    if (negative) v = -v;
    // Values beyond a signed 32-bit integer fail on the device as well.
    if (v < -2147483648LL || v > 2147483647LL) return false;
    *value = DWORD(int32_t(v));
    return true;
}

// Low byte first, the order in which Windows keeps UTF-16: "A" becomes 41 00.
void PushUtf16(std::u16string_view text, std::vector<BYTE>* data)
{
    for (char16_t c : text) {
        data->push_back(BYTE(c));
        data->push_back(BYTE(c >> 8));
    }
}

// Walks the tree once and fills the manifest. A faulty element is reported and skipped while its
// siblings are still read. The duplicate maps live as long as the Reader, so clashes are found
// across separate characteristics.
class Reader {
public:
    // Both pointers are borrowed and must outlive the Reader.
    Reader(Manifest* m, std::vector<std::string>* errors) : m_(m), errors_(errors) {}

    void document(xmlNode* root)
    {
        if (!Named(root, "wap-provisioningdoc")) {
            fail(root, "the document is not a wap-provisioningdoc");
            return;
        }
        std::vector<xmlNode*> install, rest;
        for (xmlNode* n : Children(root, errors_)) {
            if (!Named(n, "characteristic")) {
                fail(n, "unsupported element <" + std::string((const char*)n->name) + ">");
                continue;
            }
            // A missing type counts as empty, lands in rest and is reported there as unsupported.
            auto type = Attribute(n, "type").value_or(u"");
            (type == u"Install" ? install : rest).push_back(n);
        }
        // The install directory comes first, whatever the order of the characteristics.
        if (install.empty()) errors_->push_back("_setup.xml has no Install characteristic");
        for (size_t i = 0; i < install.size(); ++i) {
            // A repeated Install is reported but not read, so the first one's values stand.
            if (i) fail(install[i], "a second Install characteristic");
            else installCharacteristic(install[i]);
        }
        // This runs even if Install was missing or faulty. If the install directory is then empty,
        // each use of %InstallDir% here is reported as well.
        for (xmlNode* n : rest) {
            auto type = Attribute(n, "type").value_or(u"");
            if (type == u"FileOperation") fileOperation(n);
            else if (type == u"Registry") registry(n);
            else fail(n, "unsupported characteristic '" + Narrow(type) + "'");
        }
        // Has to come last: a folder named near the end of the document can clash with a file
        // named near its start.
        CheckFolderClashes(*m_, errors_);
    }

private:
    // Only records the problem; the caller must skip the element itself. One call is enough to
    // make ParseSetupXml return false.
    void fail(xmlNode* n, const std::string& text)
    {
        errors_->push_back(At(xmlGetLineNo(n)) + text);
    }

    // The value of a type or value attribute after its translation attribute is applied.
    bool translated(xmlNode* n, const char* attribute, bool installDirKnown, std::u16string* out)
    {
        // When this method returns false the error is already recorded, so callers just leave.
        auto text = Attribute(n, attribute);
        if (!text) {
            fail(n, std::string("<") + (const char*)n->name + "> has no " + attribute);
            return false;
        }
        auto translation = Attribute(n, "translation");
        // Without "install" the text is taken literally, so percent signs in it stay as they are.
        if (!translation || *translation == u"filesystem") {
            *out = *text;
            return true;
        }
        if (*translation != u"install") {
            fail(n, "unknown translation '" + Narrow(*translation) + "' (install or filesystem)");
            return false;
        }
        std::string why;
        // An empty directory makes %InstallDir% an error. That is how InstallDir is kept from
        // referring to itself.
        if (!TranslateInstallStrings(*text, installDirKnown ? m_->installDir : u"", out, &why)) {
            fail(n, "'" + Narrow(*text) + "' " + why);
            return false;
        }
        return true;
    }

    // As with translated, false means the error is already recorded; what only labels the message.
    bool devicePath(xmlNode* n, const std::u16string& text, const std::string& what,
                    std::u16string* path)
    {
        std::string why;
        if (!NormaliseDevicePath(text, path, &why)) {
            fail(n, what + " '" + Narrow(text) + "' " + why);
            return false;
        }
        return true;
    }

    void installCharacteristic(xmlNode* c)
    {
        std::map<std::u16string, long> seen;
        for (xmlNode* p : Children(c, errors_)) {
            if (!Named(p, "parm")) {
                fail(p, "the Install characteristic holds only parms");
                continue;
            }
            auto name = Attribute(p, "name").value_or(u"");
            // The name is registered before its value is looked at, so a repeat is reported even
            // if the first parm had no value. emplace leaves the first entry alone, hence
            // seen[name] is the first line.
            if (!seen.emplace(name, xmlGetLineNo(p)).second) {
                fail(p, "parm " + Narrow(name) + " is given again (first on line " +
                            std::to_string(seen[name]) + ")");
                continue;
            }
            auto value = Attribute(p, "value");
            if (!value) {
                fail(p, "parm " + Narrow(name) + " has no value");
                continue;
            }
            if (name == u"InstallPhase") {
                if (*value != u"install") fail(p, "InstallPhase must be 'install'");
            } else if (name == u"AppName") {
                // Stored before the check, so a bad but non-empty name is not reported a second
                // time as missing.
                m_->name = *value;
                if (!IsValidPackageName(m_->name))
                    fail(p, "the name '" + Narrow(m_->name) +
                                "' cannot be used: at most 64 characters, none of \\/<>:\"|?*");
            } else if (name == u"InstallDir") {
                std::u16string text;
                // The root test runs only once both steps succeed; false says the install
                // directory is not known yet.
                if (translated(p, "value", false, &text) &&
                    devicePath(p, text, "InstallDir", &m_->installDir) && m_->installDir == u"\\")
                    fail(p, "InstallDir cannot be the root folder");
            } else if (name == u"SetupDLL") {
                m_->setupLibrary = *value;
                m_->setupLibraryLine = int(xmlGetLineNo(p));
                if (!IsPlainFileName(*value))
                    fail(p, "SetupDLL '" + Narrow(*value) + "' must be a file of the cabinet");
            } else if (name == u"NumDirs" || name == u"NumFiles" || name == u"NumRegKeys" ||
                       name == u"NumRegVals" || name == u"NumShortcuts") {
                DWORD n;
                // Integer lets negatives through, so the sign is tested after casting back. The
                // counts are checked for form only; they are neither kept nor compared with what
                // the document holds.
                if (!Integer(*value, &n) || int32_t(n) < 0)
                    fail(p, Narrow(name) + " '" + Narrow(*value) + "' is not a count");
            } else {
                fail(p, "unsupported Install parm '" + Narrow(name) + "'");
            }
        }
        // Tested after the loop because the parms may come in any order.
        if (m_->name.empty()) fail(c, "the Install characteristic has no AppName");
        if (m_->installDir.empty()) fail(c, "the Install characteristic has no InstallDir");
    }

    // The nesting is folder, then file name or MakeDir, then the operation, then its parms.
    void fileOperation(xmlNode* root)
    {
        for (xmlNode* dir : Children(root, errors_)) {
            if (!Named(dir, "characteristic")) {
                fail(dir, "FileOperation holds folder characteristics only");
                continue;
            }
            std::u16string text, folder;
            // A folder that cannot be resolved drops all its items, since their paths would build
            // on it.
            if (!translated(dir, "type", true, &text) || !devicePath(dir, text, "folder", &folder))
                continue;
            for (xmlNode* item : Children(dir, errors_)) {
                // Read untranslated, to tell MakeDir from a file; fileItem reads the attribute
                // again and translates it.
                auto type = Attribute(item, "type").value_or(u"");
                if (!Named(item, "characteristic")) {
                    fail(item, "a folder of FileOperation holds characteristics only");
                } else if (type == u"MakeDir") {
                    // MakeDir does not go through claim, so naming the same folder twice is no
                    // error here.
                    if (folder == u"\\") fail(item, "MakeDir of the root folder");
                    else m_->folders.push_back({int(xmlGetLineNo(item)), folder});
                } else {
                    fileItem(item, folder);
                }
            }
        }
    }

    // Adds at most one file or shortcut. The path is claimed last, so an item rejected earlier
    // does not reserve its destination.
    void fileItem(xmlNode* item, const std::u16string& folder)
    {
        std::u16string name;
        if (!translated(item, "type", true, &name)) return;
        if (!IsPlainFileName(name)) {
            fail(item, "'" + Narrow(name) + "' must be a plain file name of the folder");
            return;
        }
        std::u16string path;
        if (!devicePath(item, JoinPath(folder, name), "destination", &path)) return;
        std::vector<xmlNode*> ops = Children(item, errors_);
        if (ops.size() != 1 || !Named(ops[0], "characteristic")) {
            fail(item, "file '" + Narrow(name) + "' needs one operation (Extract or Shortcut)");
            return;
        }
        xmlNode* op = ops[0];
        auto kind = Attribute(op, "type").value_or(u"");
        xmlNode* source = nullptr;
        for (xmlNode* p : Children(op, errors_)) {
            // Elements other than parm get an empty name and so end in the error branch below.
            auto parm = Named(p, "parm") ? Attribute(p, "name").value_or(u"") : u"";
            // Only the first Source is kept; a second falls through to the error. WarnIfSkip is
            // accepted for Extract and has no effect on the manifest.
            if (parm == u"Source" && !source) source = p;
            else if (parm == u"WarnIfSkip" && kind == u"Extract") continue;
            else fail(p, "unsupported in " + Narrow(kind) + ": <" + (const char*)p->name + "> " +
                             Narrow(parm));
        }
        if (kind != u"Extract" && kind != u"Shortcut") {
            fail(op, "unsupported file operation '" + Narrow(kind) + "' (Extract or Shortcut)");
            return;
        }
        if (!source) {
            fail(op, Narrow(kind) + " of '" + Narrow(name) + "' has no Source");
            return;
        }
        int line = int(xmlGetLineNo(op));
        if (kind == u"Extract") {
            // Taken without translation, as it names a file of the package and not a device path.
            // A missing value becomes empty.
            auto from = Attribute(source, "value").value_or(u"");
            if (!IsPlainFileName(from)) {
                fail(source, "Source '" + Narrow(from) + "' must be a file of the cabinet");
                return;
            }
            if (claim(path, line, "destination")) m_->files.push_back({line, from, path});
            return;
        }
        // Four characters for ".lnk" and at least one before them; the length test also keeps
        // size() - 4 from wrapping round.
        if (path.size() < 5 || !SameText(path.substr(path.size() - 4), u".lnk")) {
            fail(item, "shortcut '" + Narrow(path) + "' must end in .lnk");
            return;
        }
        std::u16string target, normal;
        if (!translated(source, "value", true, &target)) return;
        // Quotes go after translation and before the path check: "%CE2%\a.exe" in quotes, with
        // translation "install", ends as \Windows\a.exe. The size test keeps a lone quote from
        // matching as both ends.
        if (target.size() >= 2 && target.front() == u'"' && target.back() == u'"')
            target = target.substr(1, target.size() - 2);
        if (!devicePath(source, target, "target", &normal)) return;
        if (claim(path, line, "shortcut")) m_->shortcuts.push_back({line, path, normal});
    }

    void registry(xmlNode* root)
    {
        for (xmlNode* k : Children(root, errors_)) {
            if (!Named(k, "characteristic")) {
                fail(k, "Registry holds key characteristics only");
                continue;
            }
            std::u16string text, key;
            std::string why;
            if (!translated(k, "type", true, &text)) continue;
            if (!NormaliseRegistryKey(text, &key, &why)) {
                fail(k, why);
                continue;
            }
            // No backslash means that the normalised key is just a root.
            if (key.find(u'\\') == std::u16string::npos) {
                fail(k, "values go under a key of " + Narrow(key) + ", not into the root itself");
                continue;
            }
            for (xmlNode* p : Children(k, errors_)) {
                if (!Named(p, "parm")) {
                    fail(p, "a registry key holds parms only (nested keys are written in full)");
                    continue;
                }
                value(p, key);
            }
        }
    }

    void value(xmlNode* p, const std::u16string& key)
    {
        RegistryEntry e;
        e.line = int(xmlGetLineNo(p));
        e.key = key;
        auto name = Attribute(p, "name");
        auto type = Attribute(p, "datatype").value_or(u"string");
        std::u16string data;
        // Without a name, translated is not called and only the name is reported; otherwise
        // translated has already recorded its own error.
        if (!name || !translated(p, "value", true, &data)) {
            if (!name) fail(p, "a registry value needs a name");
            return;
        }
        e.name = *name;
        if (e.name.size() > 255) {
            fail(p, "value name is longer than 255 characters");
            return;
        }
        // The installation's record keeps the name on a line of its own.
        if (HoldsControlCharacter(e.name)) {
            fail(p, "a registry value name holds a control character");
            return;
        }
        DWORD number;
        if (type == u"string") {
            e.type = REG_SZ;
            PushUtf16(data, &e.data);
            // The stored data includes the terminator: "AB" becomes 41 00 42 00 00 00.
            PushUtf16(std::u16string(1, u'\0'), &e.data);
        } else if (type == u"integer") {
            if (!Integer(data, &number)) {
                fail(p, "integer '" + Narrow(data) +
                            "' is not a number from -2147483648 to 2147483647");
                return;
            }
            e.type = REG_DWORD;
            // Lowest byte first: 258 becomes 02 01 00 00.
            for (int i = 0; i < 4; ++i) e.data.push_back(BYTE(number >> (8 * i)));
        } else if (type == u"boolean") {
            if (data != u"0" && data != u"1" && data != u"true" && data != u"false") {
                fail(p, "boolean '" + Narrow(data) + "' is not 0, 1, true or false");
                return;
            }
            e.type = REG_DWORD;
            // There is no boolean registry type here; the value is a four-byte 1 or 0.
            e.data = {BYTE(data == u"1" || data == u"true"), 0, 0, 0};
        } else if (type == u"binary") {
            if (!Base64(data, &e.data)) {
                fail(p, "binary '" + Narrow(data) + "' is not base64");
                return;
            }
            e.type = REG_BINARY;
        } else if (type == u"multiplestring") {
            // Strings separated by U+F000 and ended by two of them; stored NUL-separated.
            std::u16string list = data;
            while (!list.empty() && list.back() == u'\xF000') list.pop_back();
            // The separators at the end are already gone, so the ones changed here stand between
            // strings.
            for (char16_t& c : list)
                if (c == u'\xF000') c = u'\0';
            e.type = REG_MULTI_SZ;
            PushUtf16(list, &e.data);
            // One NUL ends the last string and one ends the list: a, U+F000, b, U+F000, U+F000 is
            // stored as a, NUL, b, NUL, NUL.
            PushUtf16(std::u16string(2, u'\0'), &e.data);
        } else {
            fail(p, "unsupported datatype '" + Narrow(type) +
                        "' (string, integer, boolean, binary or multiplestring)");
            return;
        }
        // claim must run before the move, since it reads the key and name from e.
        if (claim(e.key + u"|" + e.name, e.line, "registry value"))
            m_->registry.push_back(std::move(e));
    }

    // Records who made something first and reports later makers. Files and shortcuts share one
    // map, so a shortcut cannot take a file's path.
    bool claim(const std::u16string& what, int line, const std::string& label)
    {
        // The label also picks the map, so its wording must match the one passed by value.
        auto& seen = label == "registry value" ? values_ : destinations_;
        // An existing entry is not replaced, so it->second is the line of the first maker.
        auto [it, fresh] = seen.emplace(Folded(what), line);
        if (!fresh)
            errors_->push_back(At(line) + label + " '" + Narrow(what) +
                               "' is already made by line " + std::to_string(it->second));
        return fresh;
    }

    Manifest* m_;
    std::vector<std::string>* errors_;
    // Folded path, or folded key and name, to the line that first made it.
    std::map<std::u16string, int> destinations_, values_;
};

}  // namespace

// Replaces %CEn% and %InstallDir% in one pass: "%CE1%\App" gives "\Program Files\App". out is
// cleared first, so it must not be the string behind text or installDir; on failure it may hold a
// part of the result.
bool TranslateInstallStrings(std::u16string_view text, const std::u16string& installDir,
                             std::u16string* out, std::string* why)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            size_t end = i + 1;
            while (end < text.size() && IsWordChar(text[end])) ++end;
            // Only a non-empty word with a closing percent sign is a string to replace. "100%" and
            // "%%" are copied as they are.
            if (end < text.size() && text[end] == u'%' && end > i + 1) {
                std::u16string_view word = text.substr(i + 1, end - i - 1);
                const char16_t* folder = nullptr;
                for (const auto& s : kCeStrings)
                    if (word == s.name) folder = s.folder;
                if (!folder && SameText(word, u"InstallDir")) {
                    if (installDir.empty()) {
                        *why = "uses %InstallDir% where it is not known yet";
                        return false;
                    }
                    // Points into the caller's string, which stays unchanged during the call.
                    folder = installDir.c_str();
                }
                if (!folder) {
                    *why = "uses %" + Narrow(word) +
                           "%, which is not a CE string of a Pocket PC folder";
                    return false;
                }
                *out += folder;
                // Moves to the closing percent sign, and the loop's ++i steps past it. The
                // inserted folder is not scanned again.
                i = end;
                continue;
            }
        }
        out->push_back(text[i]);
    }
    return true;
}

// Returns true only if no error was recorded; after false the manifest may be partly filled.
bool ParseSetupXml(std::string_view bytes, Manifest* m, std::vector<std::string>* errors)
{
    *m = Manifest{};
    errors->clear();
    // Tested before parsing; it also guarantees that the size fits the int passed to libxml2.
    if (bytes.size() > kMaxManifestBytes) {
        errors->push_back("_setup.xml is larger than 256 KB");
        return false;
    }
    // No network, no external entities or DTDs, no entity substitution: only the document.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        errors->push_back("_setup.xml cannot be read: out of memory");
        return false;
    }
    // The flags keep libxml2 from printing its messages, but the last error can still be fetched
    // from the context. CDATA sections are merged into plain text.
    xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), int(bytes.size()), kSetupXmlName,
                                      "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                   XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    if (!doc) {
        // The error belongs to the context, so its text is copied before the context is freed.
        const xmlError* e = xmlCtxtGetLastError(context);
        std::string message = e && e->message ? e->message : "not well-formed";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        errors->push_back((e ? At(e->line) : std::string()) +
                          "_setup.xml is not well-formed XML: " + message);
        xmlFreeParserCtxt(context);
        return false;
    }
    // A document with a type declaration is refused without being walked.
    if (doc->intSubset || doc->extSubset) {
        errors->push_back(At(doc->intSubset ? xmlGetLineNo((xmlNode*)doc->intSubset) : 1) +
                          "_setup.xml has a document type declaration; provisioning XML has none");
    } else if (xmlNode* root = xmlDocGetRootElement(doc)) {
        // The Reader is finished before the tree is freed, and the manifest holds copies of the
        // text, not pointers into nodes.
        Reader(m, errors).document(root);
    } else {
        errors->push_back("_setup.xml has no document element");
    }
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return errors->empty();
}

}  // namespace wceload
