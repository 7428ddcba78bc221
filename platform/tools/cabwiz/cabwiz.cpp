// ppc-cabwiz: turns a CabWiz-style .inf into a Pocket PC cabinet: the files it lists, renamed
// NAME.001, NAME.002, ... as a cabinet builder does, and the _setup.xml (WM5 provisioning XML)
// that tells the device's installer where each goes, which registry values and shortcuts to make
// and which setup library to call.
//
//   ppc-cabwiz FILE.inf --source-dir DIR --output FILE.cab [--nocompress]
//
// The .inf sections read: [Version] (Provider), [CEStrings] and [Strings], [DestinationDirs],
// [SourceDisksNames], [SourceDisksFiles], [DefaultInstall] with CopyFiles, AddReg, CEShortcuts
// and CESetupDLL, and the file-list, registry and shortcut sections they name.
// docs/package-format.md describes what is supported.
#include "CabWriter.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

std::string Lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

struct Line {
    int number = 0;
    std::string key;                  // before '=', or empty
    std::vector<std::string> fields;  // the value (or the whole line) split at commas
};

// An .inf: sections of lines; ';' starts a comment outside quotes; "" quotes a field.
class Inf {
public:
    explicit Inf(const fs::path& path) : path_(path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail("cannot read " + path.string());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        std::istringstream lines(text);
        std::string raw, section;
        int number = 0;
        while (std::getline(lines, raw)) {
            ++number;
            std::string line = Trim(StripComment(raw));
            if (line.empty()) continue;
            if (line.front() == '[') {
                if (line.back() != ']') Fail(where(number) + "a section header needs ]");
                section = Lower(Trim(line.substr(1, line.size() - 2)));
                sections_[section];
                continue;
            }
            if (section.empty()) Fail(where(number) + "a line before the first section");
            Line l;
            l.number = number;
            size_t eq = FindUnquoted(line, '=');
            std::string value = line;
            if (eq != std::string::npos) {
                l.key = Trim(line.substr(0, eq));
                value = line.substr(eq + 1);
            }
            l.fields = SplitFields(value);
            sections_[section].push_back(l);
        }
    }

    const std::vector<Line>& section(const std::string& name) const
    {
        auto it = sections_.find(Lower(name));
        if (it == sections_.end()) Fail(path_.filename().string() + ": no section [" + name + "]");
        return it->second;
    }
    bool has(const std::string& name) const { return sections_.count(Lower(name)); }
    // A key's fields in a section (empty when absent): CopyFiles=A,B gives {A, B}.
    std::vector<std::string> list(const std::string& name, const std::string& key) const
    {
        if (!has(name)) return {};
        for (const Line& l : section(name))
            if (Lower(l.key) == Lower(key)) return l.fields;
        return {};
    }
    // A key's first field in a section ("" when absent).
    std::string value(const std::string& name, const std::string& key) const
    {
        if (!has(name)) return "";
        for (const Line& l : section(name))
            if (Lower(l.key) == Lower(key)) return l.fields.empty() ? "" : l.fields[0];
        return "";
    }
    std::string where(int line) const
    {
        return path_.filename().string() + " line " + std::to_string(line) + ": ";
    }

private:
    static std::string StripComment(const std::string& line)
    {
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == ';' && !quoted) return line.substr(0, i);
        }
        return line;
    }
    static size_t FindUnquoted(const std::string& line, char c)
    {
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == c && !quoted) return i;
        }
        return std::string::npos;
    }
    static std::vector<std::string> SplitFields(const std::string& value)
    {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (size_t i = 0; i <= value.size(); ++i) {
            char c = i < value.size() ? value[i] : ',';
            if (c == '"') {
                if (quoted && i + 1 < value.size() && value[i + 1] == '"') {
                    field += '"';  // "" inside quotes is a quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (c == ',' && !quoted) {
                fields.push_back(Trim(field));
                field.clear();
            } else {
                field += c;
            }
        }
        return fields;
    }

    fs::path path_;
    std::map<std::string, std::vector<Line>> sections_;
};

// %Name% from [Strings] and [CEStrings]; CE strings and %InstallDir% stay for the device.
class Strings {
public:
    explicit Strings(const Inf& inf)
    {
        for (const char* s : {"Strings", "CEStrings"})
            if (inf.has(s))
                for (const Line& l : inf.section(s))
                    if (!l.key.empty()) values_[Lower(l.key)] = l.fields.empty() ? "" : l.fields[0];
    }
    std::string expand(const std::string& text, int depth = 0) const
    {
        if (depth > 8) Fail("strings refer to each other in a loop: " + text);
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
            if (end == std::string::npos) {
                out += text[i];
                continue;
            }
            std::string word = text.substr(i + 1, end - i - 1);
            std::string lower = Lower(word);
            bool ceString = lower.size() > 2 && lower.rfind("ce", 0) == 0 &&
                            lower.find_first_not_of("0123456789", 2) == std::string::npos;
            if (ceString || lower == "installdir" || !values_.count(lower)) {
                if (!ceString && lower != "installdir")
                    Fail("unknown string %" + word + "% in '" + text + "'");
                out += "%" + (ceString ? word : std::string("InstallDir")) + "%";
            } else {
                out += expand(values_.at(lower), depth + 1);
            }
            i = end;
        }
        return out;
    }

private:
    std::map<std::string, std::string> values_;
};

std::string Base64(const std::string& bytes)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

struct PackedFile {
    std::string cabName, destinationName, directory;
};
struct Value {
    std::string name, data, datatype;
    bool translate = false;
};
struct Shortcut {
    std::string directory, name, target;
};

class Writer {
public:
    Writer()
    {
        buffer_ = xmlBufferCreate();
        writer_ = xmlNewTextWriterMemory(buffer_, 0);
        xmlTextWriterSetIndent(writer_, 1);
        xmlTextWriterSetIndentString(writer_, BAD_CAST "  ");
        xmlTextWriterStartDocument(writer_, nullptr, "utf-8", nullptr);
        xmlTextWriterStartElement(writer_, BAD_CAST "wap-provisioningdoc");
    }
    ~Writer()
    {
        xmlFreeTextWriter(writer_);
        xmlBufferFree(buffer_);
    }
    void open(const std::string& type, bool translate = false)
    {
        xmlTextWriterStartElement(writer_, BAD_CAST "characteristic");
        xmlTextWriterWriteAttribute(writer_, BAD_CAST "type", BAD_CAST type.c_str());
        if (translate)
            xmlTextWriterWriteAttribute(writer_, BAD_CAST "translation", BAD_CAST "install");
    }
    void close() { xmlTextWriterEndElement(writer_); }
    void parm(const std::string& name, const std::string* value, const char* datatype = nullptr,
              bool translate = false)
    {
        xmlTextWriterStartElement(writer_, BAD_CAST "parm");
        xmlTextWriterWriteAttribute(writer_, BAD_CAST "name", BAD_CAST name.c_str());
        if (value) xmlTextWriterWriteAttribute(writer_, BAD_CAST "value", BAD_CAST value->c_str());
        if (datatype) xmlTextWriterWriteAttribute(writer_, BAD_CAST "datatype", BAD_CAST datatype);
        if (translate)
            xmlTextWriterWriteAttribute(writer_, BAD_CAST "translation", BAD_CAST "install");
        xmlTextWriterEndElement(writer_);
    }
    void parm(const std::string& name, const std::string& value, bool translate = false)
    {
        parm(name, &value, nullptr, translate);
    }
    std::string finish()
    {
        xmlTextWriterEndDocument(writer_);
        xmlTextWriterFlush(writer_);
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                           size_t(xmlBufferLength(buffer_)));
    }

private:
    xmlBufferPtr buffer_;
    xmlTextWriterPtr writer_;
};

int Run(int argc, char** argv)
{
    fs::path infPath, sourceDir, output;
    bool compress = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--source-dir" && i + 1 < argc) sourceDir = argv[++i];
        else if (a == "--output" && i + 1 < argc) output = argv[++i];
        else if (a == "--nocompress") compress = false;
        else if (infPath.empty() && a[0] != '-') infPath = a;
        else Fail("usage: ppc-cabwiz FILE.inf --source-dir DIR --output FILE.cab [--nocompress]");
    }
    if (infPath.empty() || output.empty())
        Fail("usage: ppc-cabwiz FILE.inf --source-dir DIR --output FILE.cab [--nocompress]");
    if (sourceDir.empty()) sourceDir = infPath.parent_path();

    Inf inf(infPath);
    Strings strings(inf);
    if (inf.value("Version", "CESignature") != "$Windows CE$")
        Fail(infPath.filename().string() + ": [Version] needs CESignature=\"$Windows CE$\"");
    std::string appName = strings.expand(inf.value("CEStrings", "AppName"));
    std::string installDir = strings.expand(inf.value("CEStrings", "InstallDir"));
    if (appName.empty()) Fail("[CEStrings] has no AppName");
    if (installDir.empty()) Fail("[CEStrings] has no InstallDir");

    // Where each file list goes.
    std::map<std::string, std::string> destinations;
    for (const Line& l : inf.section("DestinationDirs")) {
        if (l.fields.size() != 2 || l.fields[0] != "0")
            Fail(inf.where(l.number) + "a destination is LIST=0,PATH");
        destinations[Lower(l.key)] = strings.expand(l.fields[1]);
    }
    auto destination = [&](const std::string& list) {
        auto it = destinations.find(Lower(list));
        if (it == destinations.end()) it = destinations.find("defaultdestdir");
        if (it == destinations.end()) Fail("[DestinationDirs] names no folder for " + list);
        return it->second;
    };
    std::map<std::string, fs::path> disks;
    for (const Line& l : inf.section("SourceDisksNames")) {
        std::string folder = l.fields.size() >= 4 ? l.fields[3] : ".";
        disks[l.key] = sourceDir / (folder.empty() ? "." : folder);
    }
    std::map<std::string, fs::path> sources;  // lower-case file name -> host file
    for (const Line& l : inf.section("SourceDisksFiles")) {
        std::string disk = l.fields.empty() ? "" : l.fields[0];
        if (!disks.count(disk)) Fail(inf.where(l.number) + "no source disk " + disk);
        sources[Lower(l.key)] = disks[disk] / l.key;
    }

    std::vector<cabwiz::CabEntry> cabinet;
    std::map<std::string, std::string> cabNames;  // lower-case source name -> name in the cabinet
    auto pack = [&](const std::string& source) {
        auto known = cabNames.find(Lower(source));
        if (known != cabNames.end()) return known->second;
        auto it = sources.find(Lower(source));
        if (it == sources.end()) Fail("[SourceDisksFiles] does not list " + source);
        std::ifstream in(it->second, std::ios::binary);
        if (!in) Fail("cannot read " + it->second.string());
        std::string stem = fs::path(source).stem().string().substr(0, 8);
        char number[8];
        std::snprintf(number, sizeof number, ".%03zu", cabinet.size() + 1);
        cabinet.push_back({stem + number, std::string((std::istreambuf_iterator<char>(in)), {})});
        return cabNames[Lower(source)] = cabinet.back().name;
    };

    const std::string install = "DefaultInstall";
    std::vector<PackedFile> files;
    std::map<std::string, std::string> fileDestination;  // lower-case file name -> device path
    for (const std::string& list : inf.list(install, "CopyFiles")) {
        std::string dir = destination(list);
        for (const Line& l : inf.section(list)) {
            if (!l.key.empty()) Fail(inf.where(l.number) + "a file list holds file lines");
            std::string name = l.fields.empty() ? "" : l.fields[0];
            std::string source = l.fields.size() > 1 && !l.fields[1].empty() ? l.fields[1] : name;
            if (name.empty()) Fail(inf.where(l.number) + "a file line needs a file name");
            files.push_back({pack(source), name, dir});
            fileDestination[Lower(name)] = dir + "\\" + name;
        }
    }

    std::map<std::string, std::vector<Value>> keys;  // in order of first use
    std::vector<std::string> keyOrder;
    size_t valueCount = 0;
    for (const std::string& section : inf.list(install, "AddReg")) {
        for (const Line& l : inf.section(section)) {
            if (l.fields.size() < 4) Fail(inf.where(l.number) + "ROOT,KEY,NAME,FLAGS,VALUE");
            std::string root = l.fields[0];
            if (root != "HKLM" && root != "HKCU" && root != "HKCR")
                Fail(inf.where(l.number) + "the root is HKLM, HKCU or HKCR");
            std::string key = root + "\\" + strings.expand(l.fields[1]);
            unsigned long flags = std::stoul(l.fields[3], nullptr, 0);
            std::string data = l.fields.size() > 4 ? strings.expand(l.fields[4]) : "";
            Value v{strings.expand(l.fields[2]), data, "", data.find('%') != std::string::npos};
            if (flags == 0x00000000) {
                v.datatype = "string";
            } else if (flags == 0x00010001) {
                long long n = std::stoll(data, nullptr, 0);
                if (n < -2147483648LL || n > 4294967295LL)
                    Fail(inf.where(l.number) + "a DWORD does not hold " + data);
                v.data = std::to_string(int32_t(uint32_t(n)));
                v.datatype = "integer";
            } else if (flags == 0x00000001) {
                std::string bytes;
                for (size_t i = 4; i < l.fields.size(); ++i)
                    bytes += char(std::stoul(l.fields[i], nullptr, 16));
                v.data = Base64(bytes);
                v.datatype = "binary";
            } else if (flags == 0x00010000) {
                v.data.clear();
                for (size_t i = 4; i < l.fields.size(); ++i)
                    v.data += strings.expand(l.fields[i]) + "\xEF\x80\x80";  // U+F000
                v.data += "\xEF\x80\x80";
                v.datatype = "multiplestring";
            } else {
                Fail(inf.where(l.number) + "unsupported registry flags " + l.fields[3] +
                     " (0x00000000 string, 0x00010001 DWORD, 0x00000001 binary, 0x00010000 "
                     "multi-string)");
            }
            if (!keys.count(key)) keyOrder.push_back(key);
            keys[key].push_back(v);
            ++valueCount;
        }
    }

    std::vector<Shortcut> shortcuts;
    for (const std::string& section : inf.list(install, "CEShortcuts")) {
        for (const Line& l : inf.section(section)) {
            if (l.fields.size() < 3) Fail(inf.where(l.number) + "NAME,TYPE,TARGET[,FOLDER]");
            std::string dir = l.fields.size() > 3 && !l.fields[3].empty()
                                  ? destination(l.fields[3])
                                  : destination(section);
            std::string target;
            std::string type = l.fields[1].empty() ? "0" : l.fields[1];
            if (std::stoul(type, nullptr, 0) == 0) {
                auto it = fileDestination.find(Lower(l.fields[2]));
                if (it == fileDestination.end())
                    Fail(inf.where(l.number) + l.fields[2] + " is not in a file list");
                target = it->second;
            } else {
                target = Lower(l.fields[2]) == "%installdir%" ? "%InstallDir%"
                                                              : destination(l.fields[2]);
            }
            std::string name = strings.expand(l.fields[0]);
            if (Lower(fs::path(name).extension().string()) != ".lnk") name += ".lnk";
            shortcuts.push_back({dir, name, target});
        }
    }

    std::string setupDll = inf.value(install, "CESetupDLL");
    std::string setupCabName = setupDll.empty() ? "" : pack(setupDll);

    std::set<std::string> dirs;
    for (const auto& f : files) dirs.insert(Lower(f.directory));
    for (const auto& s : shortcuts) dirs.insert(Lower(s.directory));

    Writer xml;
    xml.open("Install");
    xml.parm("InstallPhase", "install");
    xml.parm("AppName", appName);
    xml.parm("InstallDir", installDir, true);
    if (!setupCabName.empty()) xml.parm("SetupDLL", setupCabName);
    xml.parm("NumDirs", std::to_string(dirs.size()));
    xml.parm("NumFiles", std::to_string(files.size()));
    xml.parm("NumRegKeys", std::to_string(keyOrder.size()));
    xml.parm("NumRegVals", std::to_string(valueCount));
    xml.parm("NumShortcuts", std::to_string(shortcuts.size()));
    xml.close();

    if (!files.empty()) {
        xml.open("FileOperation");
        std::vector<std::string> order;
        for (const auto& f : files)
            if (std::find(order.begin(), order.end(), f.directory) == order.end())
                order.push_back(f.directory);
        for (const auto& dir : order) {
            xml.open(dir, true);
            xml.open("MakeDir");
            xml.close();
            for (const auto& f : files) {
                if (f.directory != dir) continue;
                xml.open(f.destinationName, true);
                xml.open("Extract");
                xml.parm("Source", f.cabName);
                xml.parm("WarnIfSkip", nullptr);
                xml.close();
                xml.close();
            }
            xml.close();
        }
        xml.close();
    }
    if (!keyOrder.empty()) {
        xml.open("Registry");
        for (const auto& key : keyOrder) {
            xml.open(key, true);
            for (const auto& v : keys[key])
                xml.parm(v.name, &v.data, v.datatype.c_str(), v.translate);
            xml.close();
        }
        xml.close();
    }
    if (!shortcuts.empty()) {
        xml.open("FileOperation");
        for (const auto& s : shortcuts) {
            xml.open(s.directory, true);
            xml.open(s.name, true);
            xml.open("Shortcut");
            xml.parm("Source", s.target, true);
            xml.close();
            xml.close();
            xml.close();
        }
        xml.close();
    }
    cabinet.insert(cabinet.begin(), {"_setup.xml", xml.finish()});

    std::string bytes, why;
    if (!cabwiz::WriteCabinet(cabinet, compress, &bytes, &why)) Fail(why);
    fs::create_directories(output.parent_path().empty() ? "." : output.parent_path());
    fs::path temporary = output;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) Fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "ppc-cabwiz: %s\n", f.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ppc-cabwiz: %s\n", e.what());
    }
    return 1;
}
