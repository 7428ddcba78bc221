/*
 * Turns the bytes of manifest.txt into a Manifest and gathers every complaint as a message, so
 * that one run can report several bad lines. ParseManifest first cuts the text into numbered key
 * and value pairs, then goes over them twice: once for the entries given a single time, such as
 * InstallDir, and once for the File, Shortcut and Registry entries, whose paths and data may refer
 * to it. Paths go through ParsePath and registry keys through NormaliseRegistryKey, so that later
 * comparisons see one spelling. Duplicates are refused as entries are added, and
 * CheckFolderClashes runs last over the entries that were accepted. The Manifest is complete only
 * when the result is true.
 */
#include "Manifest.h"

#include "DevicePath.h"
#include "Text.h"
#include "registry/roots.h"

#include <map>

namespace wceload {

namespace {

// A Key=value line after trimming. The number counts from 1 in the file itself, so 0 can stand for
// "not seen" in the first pass.
struct Line {
    int number = 0;
    std::u16string key, value;
};

std::string At(int line) { return "line " + std::to_string(line) + ": "; }

// The SDK's handles of the registry's roots, in the order of reg::kRoots.
const HKEY kRootHandles[reg::kRootCount] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
                                            HKEY_LOCAL_MACHINE, HKEY_USERS};

// ASCII letters, digits and underscore only. Any other character ends the word after a %, which
// leaves that % as plain text.
bool IsMacroChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// Replaces %InstallDir%; any other %Word% is an error, a lone % stays as it is.
bool Expand(std::u16string_view text, const std::u16string& installDir, std::u16string* out,
            std::string* why)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            // For "%InstallDir%\a", i is 0 and end stops at 11, the closing %. The word is the 10
            // characters between, and copying goes on at index 12.
            size_t end = i + 1;
            while (end < text.size() && IsMacroChar(text[end])) ++end;
            // The last test leaves "%%" alone: with no word between them, both signs are copied as
            // they stand.
            if (end < text.size() && text[end] == u'%' && end > i + 1) {
                std::u16string_view word = text.substr(i + 1, end - i - 1);
                if (!SameText(word, u"InstallDir")) {
                    *why = "uses an unknown folder macro %" + Narrow(word) +
                           "% (only %InstallDir% is known)";
                    return false;
                }
                // InstallDir's own line is expanded with an empty installDir, so it ends here if
                // it refers to itself. Further down, a root installDir adds nothing, which makes
                // "%InstallDir%\a" come out as "\a" and not with two backslashes.
                if (installDir.empty()) {
                    *why = "uses %InstallDir%, but the manifest has no InstallDir";
                    return false;
                }
                *out += installDir == u"\\" ? u"" : installDir;
                // The substituted text is not scanned again; the loop's ++i steps over the closing
                // %.
                i = end;
                continue;
            }
        }
        out->push_back(text[i]);
    }
    return true;
}

// Expands first and normalises second, so the path rules apply to the finished path. A macro error
// quotes the text as written, a path error the expanded text. The caller puts the field's name in
// front of *why.
bool ParsePath(std::u16string_view text, const std::u16string& installDir, std::u16string* path,
               std::string* why)
{
    std::u16string expanded;
    if (!Expand(text, installDir, &expanded, why)) {
        *why = "'" + Narrow(text) + "' " + *why;
        return false;
    }
    std::string how;
    if (!NormaliseDevicePath(expanded, path, &how)) {
        *why = "'" + Narrow(expanded) + "' " + how;
        return false;
    }
    return true;
}

// Takes plain decimal digits, or 0x with hex digits; no sign or space. A leading zero does not
// mean octal: "010" is ten. A bare "0x" falls to the decimal branch and fails on the x. *value is
// written only on success.
bool ParseDword(std::u16string_view text, DWORD* value)
{
    if (text.empty()) return false;
    unsigned long long v = 0;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        // Ten characters are 0x and eight hex digits, the most a DWORD holds. The decimal limit of
        // ten digits likewise keeps v far from overflowing 64 bits.
        if (text.size() > 10) return false;
        for (char16_t c : text.substr(2)) {
            int d = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
            if (d < 0) return false;
            v = v * 16 + unsigned(d);
        }
    } else {
        if (text.size() > 10) return false;
        for (char16_t c : text) {
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + unsigned(c - u'0');
        }
    }
    // Ten decimal digits can still be too large: 4294967296 is one past the end and is refused
    // here.
    if (v > 0xFFFFFFFFull) return false;
    *value = DWORD(v);
    return true;
}

// "01,ff,7a" or "01 ff 7a" or "01ff7a".
bool ParseHexBytes(std::u16string_view text, std::vector<BYTE>* bytes)
{
    // Separators go before the digits are paired, so "01 ff,7a" becomes "01ff7a" and gives the
    // bytes 01, ff and 7a. Empty text succeeds with no bytes.
    std::u16string digits;
    for (char16_t c : text)
        if (c != u',' && c != u' ' && c != u'\t') digits.push_back(c);
    // An even count also keeps digits[i + k] in range for the second digit of the last pair.
    if (digits.size() % 2) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char16_t c = digits[i + k];
            int d = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        // Bytes are appended, so the caller passes an empty vector. After a failure it may hold
        // the bytes read so far, and ParseManifest then drops the entry.
        bytes->push_back(BYTE(v));
    }
    return true;
}

}  // namespace

// Writes the root's full name whichever of its two names was used, so that claim() sees both
// spellings as the same key. The rest keeps its case. *key is set only on success, and a root
// alone is accepted; ParseManifest refuses that itself for values.
bool NormaliseRegistryKey(std::u16string_view text, std::u16string* key, std::string* why)
{
    HKEY root;
    std::u16string sub, rootName;
    if (!SplitRegistryKey(text, &root, &sub, &rootName)) {
        *why = "registry key '" + Narrow(text) +
               "' does not start with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT or "
               "HKEY_USERS";
        return false;
    }
    std::u16string normal = rootName;
    size_t start = 0;
    // The <= gives a trailing backslash its own empty part, so "HKEY_USERS\A\" is refused just as
    // a doubled backslash is.
    while (start <= sub.size()) {
        size_t end = sub.find(u'\\', start);
        if (end == std::u16string::npos) end = sub.size();
        std::u16string_view part = std::u16string_view(sub).substr(start, end - start);
        if (part.empty()) {
            // With an empty sub the loop runs once on an empty part; that is the root alone and no
            // error.
            if (!sub.empty()) {
                *why = "registry key '" + Narrow(text) + "' has an empty key name in it";
                return false;
            }
        } else {
            // 255 characters is the registry's own limit for one key name, so each part is
            // measured and not the whole path.
            if (part.size() > 255) {
                *why = "registry key '" + Narrow(text) + "' has a key name over 255 characters";
                return false;
            }
            if (HoldsControlCharacter(part)) {
                *why = "registry key '" + Narrow(text) + "' holds a control character";
                return false;
            }
            normal += u"\\" + std::u16string(part);
        }
        start = end + 1;
    }
    *key = normal;
    return true;
}


// ParseManifest gets here only with a non-empty name, because once() refuses an empty value first;
// back() needs at least one character.
bool IsValidPackageName(std::u16string_view name)
{
    return name.size() <= kMaxNameLength && IsPlainFileName(name) && name.back() != u'.' &&
           name.back() != u' ';
}

// Compares the text before the first backslash with both names of each root. The index found in
// reg::kRoots also picks the handle from kRootHandles, so the two tables must stay in step.
// Without a backslash the whole text is the root and *subKey is empty. The sub key is not checked
// here, and the outputs are untouched when no root matches.
bool SplitRegistryKey(std::u16string_view key, HKEY* root, std::u16string* subKey,
                      std::u16string* rootName)
{
    size_t slash = key.find(u'\\');
    std::u16string_view head = key.substr(0, slash);
    for (int i = 0; i < reg::kRootCount; ++i) {
        const reg::RootNames& r = reg::kRoots[i];
        if (!SameText(head, r.full) && !SameText(head, r.brief)) continue;
        *root = kRootHandles[i];
        *subKey = slash == std::u16string_view::npos ? u"" : std::u16string(key.substr(slash + 1));
        *rootName = std::u16string(r.full);
        return true;
    }
    return false;
}

// Gathers all the folders before comparing anything, since a later line can turn an earlier
// destination into a folder: with files at \X\b and \X\b\c, the second needs \X\b as a folder, so
// the first is reported. Paths are compared in their Folded form. The map serves as a set; its
// bool is not read. Errors are appended to those already there. ParseManifest adds nothing to
// folders itself.
void CheckFolderClashes(const Manifest& manifest, std::vector<std::string>* errors)
{
    const Manifest* m = &manifest;
    std::map<std::u16string, bool> folders;
    if (!m->installDir.empty()) folders[Folded(m->installDir)] = true;
    for (const auto& d : m->folders) {
        folders[Folded(d.path)] = true;
        for (const auto& p : ParentFolders(d.path)) folders[Folded(p)] = true;
    }
    for (const auto& f : m->files)
        for (const auto& p : ParentFolders(f.destination)) folders[Folded(p)] = true;
    for (const auto& s : m->shortcuts)
        for (const auto& p : ParentFolders(s.shortcut)) folders[Folded(p)] = true;
    for (const auto& f : m->files)
        if (folders.count(Folded(f.destination)))
            errors->push_back(At(f.line) + "destination '" + Narrow(f.destination) +
                              "' is a folder the package makes");
    for (const auto& s : m->shortcuts)
        if (folders.count(Folded(s.shortcut)))
            errors->push_back(At(s.line) + "shortcut '" + Narrow(s.shortcut) +
                              "' is a folder the package makes");
}

// Returns true only if no error was found. On false, *m may hold the entries that passed, so
// callers must go by the result and not by what *m contains.
bool ParseManifest(std::string_view bytes, Manifest* m, std::vector<std::string>* errors)
{
    *m = Manifest{};
    errors->clear();
    // Checked before any scanning, so the size limit also bounds the work and the number of
    // messages.
    if (bytes.size() > kMaxManifestBytes) {
        errors->push_back("manifest.txt is larger than 256 KB");
        return false;
    }
    // A UTF-8 byte order mark would otherwise become part of the first key, which would then match
    // no known entry.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

    // Lines first, so that InstallDir may come after the lines that use it.
    std::vector<Line> lines;
    int number = 0;
    // The <= lets a last line without a newline through. Text that ends in a newline gives one
    // more empty line, which is skipped below.
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(start, end - start);
        start = end + 1;
        // Counted before any line is skipped, so that numbers in messages match the file, comments
        // and blank lines included.
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Decoding line by line confines bad bytes to one message. Splitting first is sound
        // because no multi-byte UTF-8 sequence contains the newline byte.
        auto text = DecodeUtf8(raw);
        if (!text) {
            errors->push_back(At(number) + "is not UTF-8 text");
            continue;
        }
        if (text->find(u'\0') != std::u16string::npos) {
            errors->push_back(At(number) + "holds a NUL character");
            continue;
        }
        std::u16string line = Trim(*text);
        if (line.empty() || line[0] == u'#') continue;
        // The first = splits the line, so a value may contain more of them.
        size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) {
            errors->push_back(At(number) + "expected Key=value, found '" + Narrow(line) + "'");
            continue;
        }
        lines.push_back(Line{number, Trim(std::u16string_view(line).substr(0, eq)),
                             Trim(std::u16string_view(line).substr(eq + 1))});
    }

    auto once = [&](const Line& l, std::u16string* field, int* seen) {
        if (*seen) {
            errors->push_back(At(l.number) + Narrow(l.key) + " is given again (first on line " +
                              std::to_string(*seen) + ")");
            return false;
        }
        *seen = l.number;
        if (l.value.empty()) {
            errors->push_back(At(l.number) + Narrow(l.key) + " has no value");
            return false;
        }
        *field = l.value;
        return true;
    };

    int nameLine = 0, providerLine = 0, dirLine = 0, libraryLine = 0;
    for (const Line& l : lines) {
        std::string why;
        if (SameText(l.key, u"Name")) {
            if (once(l, &m->name, &nameLine) && !IsValidPackageName(m->name))
                errors->push_back(At(l.number) + "the name '" + Narrow(m->name) +
                                  "' cannot be used: at most 64 characters, none of \\/<>:\"|?*");
        } else if (SameText(l.key, u"Provider")) {
            // Provider is optional and has no further rule, so the result is not needed.
            once(l, &m->provider, &providerLine);
        } else if (SameText(l.key, u"InstallDir")) {
            std::u16string dir;
            if (once(l, &dir, &dirLine)) {
                if (!ParsePath(dir, u"", &m->installDir, &why))
                    errors->push_back(At(l.number) + "InstallDir " + why);
                else if (m->installDir == u"\\")
                    errors->push_back(At(l.number) + "InstallDir cannot be the root folder");
            }
        } else if (SameText(l.key, u"SetupLibrary")) {
            if (once(l, &m->setupLibrary, &libraryLine)) {
                // Kept so that a later message about the library can still point at its line.
                m->setupLibraryLine = l.number;
                if (!IsPlainFileName(m->setupLibrary))
                    errors->push_back(At(l.number) + "SetupLibrary '" + Narrow(m->setupLibrary) +
                                      "' must be a plain file name of the package (no folders)");
            }
        } else if (!SameText(l.key, u"File") && !SameText(l.key, u"Shortcut") &&
                   !SameText(l.key, u"Registry")) {
            // The repeated entries are let through here and handled in the second pass. A new kind
            // of entry must be named in this chain as well, or it is reported as unknown.
            errors->push_back(At(l.number) + "unknown entry '" + Narrow(l.key) + "'");
        }
    }
    if (!nameLine) errors->push_back("manifest.txt has no Name line");
    if (!dirLine) errors->push_back("manifest.txt has no InstallDir line");

    // Two lines that would make the same file or value: the second is refused.
    std::map<std::u16string, int> destinations, values;
    // Files and shortcuts share the destinations map, so a file and a shortcut cannot claim the
    // same path either.
    auto claim = [&](std::map<std::u16string, int>& seen, const std::u16string& what, int line,
                     const std::string& label) {
        // emplace leaves an existing entry as it is, so a third duplicate is also reported against
        // the first line.
        auto [it, fresh] = seen.emplace(Folded(what), line);
        if (!fresh)
            errors->push_back(At(line) + label + " '" + Narrow(what) +
                              "' is already made by line " + std::to_string(it->second));
        return fresh;
    };

    // Each branch calls claim() last, so a line refused for another reason does not reserve its
    // destination or value.
    for (const Line& l : lines) {
        std::string why;
        if (SameText(l.key, u"File")) {
            auto f = SplitFields(l.value, u'|', 2);
            if (f.size() != 2 || f[0].empty() || f[1].empty()) {
                errors->push_back(At(l.number) + "File needs source|destination");
                continue;
            }
            FileEntry e{l.number, f[0], u""};
            if (!IsPlainFileName(e.source)) {
                errors->push_back(At(l.number) + "source '" + Narrow(e.source) +
                                  "' must be a plain file name of the package (no folders, no ..)");
                continue;
            }
            if (!ParsePath(f[1], m->installDir, &e.destination, &why)) {
                errors->push_back(At(l.number) + "destination " + why);
                continue;
            }
            if (e.destination == u"\\") {
                errors->push_back(At(l.number) + "destination is the root folder, not a file");
                continue;
            }
            if (claim(destinations, e.destination, l.number, "destination")) m->files.push_back(e);
        } else if (SameText(l.key, u"Shortcut")) {
            auto f = SplitFields(l.value, u'|', 2);
            if (f.size() != 2 || f[0].empty() || f[1].empty()) {
                errors->push_back(At(l.number) + "Shortcut needs shortcut|target");
                continue;
            }
            ShortcutEntry e{l.number, u"", u""};
            if (!ParsePath(f[0], m->installDir, &e.shortcut, &why)) {
                errors->push_back(At(l.number) + "shortcut " + why);
                continue;
            }
            // The length test must come first: on a shorter path, size() - 4 could wrap round.
            if (e.shortcut.size() < 5 ||
                !SameText(e.shortcut.substr(e.shortcut.size() - 4), u".lnk")) {
                errors->push_back(At(l.number) + "shortcut '" + Narrow(e.shortcut) +
                                  "' must end in .lnk");
                continue;
            }
            // A pair of quotes round the target is dropped before parsing. The size test keeps a
            // single quote character from counting as both ends.
            std::u16string target = f[1];
            if (target.size() >= 2 && target.front() == u'"' && target.back() == u'"')
                target = target.substr(1, target.size() - 2);
            if (!ParsePath(target, m->installDir, &e.target, &why)) {
                errors->push_back(At(l.number) + "target " + why);
                continue;
            }
            if (claim(destinations, e.shortcut, l.number, "shortcut")) m->shortcuts.push_back(e);
        } else if (SameText(l.key, u"Registry")) {
            auto f = SplitFields(l.value, u'|', 4);
            // The name and data may be empty. An empty name means the key's default value; empty
            // data suits sz and binary, while ParseDword refuses it.
            if (f.size() != 4 || f[0].empty() || f[2].empty()) {
                errors->push_back(At(l.number) + "Registry needs key|name|type|data");
                continue;
            }
            // REG_SZ only fills the field; each type branch sets its own. The data must start
            // empty because the branches append to it.
            RegistryEntry e{l.number, u"", f[1], REG_SZ, {}};
            if (!NormaliseRegistryKey(f[0], &e.key, &why)) {
                errors->push_back(At(l.number) + why);
                continue;
            }
            // Looks at the normalised key, so a root written with a trailing backslash is caught
            // too.
            if (e.key.find(u'\\') == std::u16string::npos) {
                errors->push_back(At(l.number) + "values go under a key of " + Narrow(e.key) +
                                  ", not into the root itself");
                continue;
            }
            if (e.name.size() > 255) {
                errors->push_back(At(l.number) + "value name is longer than 255 characters");
                continue;
            }
            // The installation's record keeps the name on a line of its own.
            if (HoldsControlCharacter(e.name)) {
                errors->push_back(At(l.number) + "a registry value name holds a control character");
                continue;
            }
            const std::u16string& type = f[2];
            const std::u16string& data = f[3];
            if (SameText(type, u"sz")) {
                std::u16string text;
                // Only sz data has its macros expanded; the key and value name are taken
                // literally.
                if (!Expand(data, m->installDir, &text, &why)) {
                    errors->push_back(At(l.number) + "registry data '" + Narrow(data) + "' " + why);
                    continue;
                }
                e.type = REG_SZ;
                // Stored as UTF-16 with the low byte first, then a two-byte terminator, which
                // REG_SZ data includes: "A" becomes 41 00 00 00.
                for (char16_t c : text) {
                    e.data.push_back(BYTE(c));
                    e.data.push_back(BYTE(c >> 8));
                }
                e.data.push_back(0);
                e.data.push_back(0);
            } else if (SameText(type, u"dword")) {
                DWORD v;
                if (!ParseDword(data, &v)) {
                    errors->push_back(At(l.number) + "dword data '" + Narrow(data) +
                                      "' is not a number from 0 to 4294967295 (decimal or 0x hex)");
                    continue;
                }
                e.type = REG_DWORD;
                // Low byte first, as REG_DWORD is stored: 258 becomes 02 01 00 00.
                for (int i = 0; i < 4; ++i) e.data.push_back(BYTE(v >> (8 * i)));
            } else if (SameText(type, u"binary")) {
                if (!ParseHexBytes(data, &e.data)) {
                    errors->push_back(At(l.number) + "binary data '" + Narrow(data) +
                                      "' is not hex bytes such as 01,ff,7a");
                    continue;
                }
                e.type = REG_BINARY;
            } else {
                errors->push_back(At(l.number) + "unknown value type '" + Narrow(type) +
                                  "' (sz, dword or binary)");
                continue;
            }
            // Key and name together identify a value, so the same name under two keys is no clash.
            if (claim(values, e.key + u"|" + e.name, l.number, "registry value"))
                m->registry.push_back(std::move(e));
        }
    }
    CheckFolderClashes(*m, errors);
    return errors->empty();
}

}  // namespace wceload
