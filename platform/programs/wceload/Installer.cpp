#include "Installer.h"

#include "CabReader.h"
#include "DevicePath.h"
#include "InstallRecord.h"
#include "Manifest.h"
#include "SetupXml.h"
#include "Text.h"

#include <windows.h>
#include <ce_setup.h>

#include <algorithm>
#include <map>
#include <memory>

namespace wceload {

namespace {

std::string ErrorText(DWORD error) { return "error " + std::to_string(error); }

bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- the setup library --------------------------------------------------------------------------

class SetupLibrary {
public:
    SetupLibrary() = default;
    SetupLibrary(const SetupLibrary&) = delete;
    SetupLibrary& operator=(const SetupLibrary&) = delete;
    ~SetupLibrary() { unload(); }

    void unload()
    {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        installInit = nullptr;
        installExit = nullptr;
        uninstallInit = nullptr;
        uninstallExit = nullptr;
    }

    bool load(const std::u16string& path, std::string* why)
    {
        module_ = LoadLibraryW(path.c_str());
        if (!module_) {
            *why = "cannot load the setup library " + Narrow(path) + " (" +
                   ErrorText(GetLastError()) + ")";
            return false;
        }
        installInit = Export<pfnINSTALL_INIT>(szINSTALL_INIT);
        installExit = Export<pfnINSTALL_EXIT>(szINSTALL_EXIT);
        uninstallInit = Export<pfnUNINSTALL_INIT>(szUNINSTALL_INIT);
        uninstallExit = Export<pfnUNINSTALL_EXIT>(szUNINSTALL_EXIT);
        if (!installInit && !installExit && !uninstallInit && !uninstallExit) {
            *why = Narrow(path) +
                   " is not a setup library: it exports none of Install_Init, "
                   "Install_Exit, Uninstall_Init and Uninstall_Exit";
            FreeLibrary(module_);
            module_ = nullptr;
            return false;
        }
        return true;
    }

    pfnINSTALL_INIT installInit = nullptr;
    pfnINSTALL_EXIT installExit = nullptr;
    pfnUNINSTALL_INIT uninstallInit = nullptr;
    pfnUNINSTALL_EXIT uninstallExit = nullptr;

private:
    template <class Fn>
    Fn Export(LPCWSTR name)
    {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddressW(module_, name)));
    }

    HMODULE module_ = nullptr;
};

// The window a setup library gets as its parent: the installer's own, never shown, so that a
// library may own message boxes without the installer taking the screen.
class ParentWindow {
public:
    ParentWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, kClass, TEXT("Installer"), WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, wc.hInstance, nullptr);
    }
    ~ParentWindow()
    {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    HWND get() const { return hwnd_; }

private:
    static constexpr WCHAR kClass[] = TEXT("wceload");
    HWND hwnd_ = nullptr;
};

// ---- registry helpers ---------------------------------------------------------------------------

bool OpenExistingKey(const std::u16string& key, HKEY* result)
{
    HKEY root;
    std::u16string sub, rootName;
    if (!SplitRegistryKey(key, &root, &sub, &rootName)) return false;
    return RegOpenKeyExW(root, sub.c_str(), 0, 0, result) == ERROR_SUCCESS;
}

bool ValueExists(const std::u16string& key, const std::u16string& name)
{
    HKEY h;
    if (!OpenExistingKey(key, &h)) return false;
    DWORD type = 0, size = 0;
    LONG r = RegQueryValueExW(h, name.c_str(), nullptr, &type, nullptr, &size);
    RegCloseKey(h);
    return r == ERROR_SUCCESS || r == ERROR_MORE_DATA;
}

// Opens a key, creating each missing level and recording the ones it created.
LONG CreateKeyRecorded(const std::u16string& key, InstallRecord& record, HKEY* result)
{
    HKEY root;
    std::u16string sub, rootName;
    if (!SplitRegistryKey(key, &root, &sub, &rootName)) return ERROR_INVALID_PARAMETER;
    std::u16string sofar = rootName;
    HKEY current = root;
    size_t start = 0;
    while (start < sub.size()) {
        size_t end = sub.find(u'\\', start);
        if (end == std::u16string::npos) end = sub.size();
        std::u16string part = sub.substr(start, end - start);
        sofar += u"\\" + part;
        HKEY next;
        DWORD disposition = 0;
        LONG r =
            RegCreateKeyExW(current, part.c_str(), 0, nullptr, 0, 0, nullptr, &next, &disposition);
        if (current != root) RegCloseKey(current);
        if (r != ERROR_SUCCESS) return r;
        if (disposition == REG_CREATED_NEW_KEY) record.add(ItemKind::Key, sofar);
        current = next;
        start = end + 1;
    }
    *result = current;
    return ERROR_SUCCESS;
}

// ---- removing what a record lists ---------------------------------------------------------------

// Removes one item. False when it is still there; *note explains a folder or key left because
// it holds things the package did not make (which is not a failure).
bool RemoveItem(const RecordItem& item, std::string* why, std::string* note)
{
    switch (item.kind) {
    case ItemKind::File:
    case ItemKind::Shortcut:
        if (DeleteFileW(item.path.c_str()) || IsMissing(GetLastError())) return true;
        *why = "cannot delete " + Narrow(item.path) + " (" + ErrorText(GetLastError()) + ")";
        return false;
    case ItemKind::Folder:
        if (RemoveDirectoryW(item.path.c_str()) || IsMissing(GetLastError())) return true;
        if (GetLastError() == ERROR_DIR_NOT_EMPTY) {
            *note = "kept " + Narrow(item.path) + ": it holds files the package did not install";
            return true;
        }
        *why = "cannot remove the folder " + Narrow(item.path) + " (" + ErrorText(GetLastError()) +
               ")";
        return false;
    case ItemKind::Value: {
        HKEY h;
        if (!OpenExistingKey(item.path, &h)) return true;
        LONG r = RegDeleteValueW(h, item.name.c_str());
        RegCloseKey(h);
        if (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND) return true;
        *why = "cannot delete the registry value " + Narrow(item.path) + "|" + Narrow(item.name) +
               " (" + ErrorText(DWORD(r)) + ")";
        return false;
    }
    case ItemKind::Key: {
        HKEY h;
        if (!OpenExistingKey(item.path, &h)) return true;
        DWORD subKeys = 0, values = 0;
        LONG r = RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                  nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(h);
        if (r == ERROR_SUCCESS && (subKeys || values)) {
            *note = "kept the registry key " + Narrow(item.path) +
                    ": it holds entries the package did not make";
            return true;
        }
        HKEY root;
        std::u16string sub, rootName;
        SplitRegistryKey(item.path, &root, &sub, &rootName);
        r = RegDeleteKeyW(root, sub.c_str());
        if (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND) return true;
        *why = "cannot delete the registry key " + Narrow(item.path) + " (" + ErrorText(DWORD(r)) +
               ")";
        return false;
    }
    }
    return false;
}

// Removes the items newest first; returns those that could not be removed, oldest first.
// The processes that run one of the package's files, found through their windows (top-level,
// and their children: a program may live wholly inside the shell's taskbar).
struct RunningProgram {
    DWORD pid;
    std::u16string image;
};

std::vector<RunningProgram> ProgramsOf(const std::vector<RecordItem>& items)
{
    struct Walk {
        std::vector<DWORD> pids;
        static BOOL CALLBACK Each(HWND hwnd, LPARAM p)
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            auto& pids = reinterpret_cast<Walk*>(p)->pids;
            if (pid && std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
            return TRUE;
        }
    } walk;
    EnumWindows(&Walk::Each, reinterpret_cast<LPARAM>(&walk));
    std::vector<HWND> tops;
    EnumWindows([](HWND hwnd, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&tops));
    for (HWND top : tops) EnumChildWindows(top, &Walk::Each, reinterpret_cast<LPARAM>(&walk));

    std::vector<RunningProgram> found;
    for (DWORD pid : walk.pids) {
        if (pid == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(0, FALSE, pid);
        if (!process) continue;
        WCHAR image[MAX_PATH];
        DWORD length = GetModuleFileNameW(static_cast<HMODULE>(process), image, MAX_PATH);
        CloseHandle(process);
        if (!length) continue;
        for (const RecordItem& item : items)
            if (item.kind == ItemKind::File && SameText(item.path, image)) {
                found.push_back({pid, image});
                break;
            }
    }
    return found;
}

// A program of the package still running once its setup library asked it to quit (it may be
// frozen) is given a moment more, then ended: its files are about to go. False if one cannot be
// ended.
bool EndRunningPrograms(const std::vector<RecordItem>& items, Log& log)
{
    bool ended = true;
    for (const RunningProgram& p : ProgramsOf(items)) {
        HANDLE process = OpenProcess(0, FALSE, p.pid);
        if (!process) continue;
        if (WaitForSingleObject(process, 1000) != WAIT_OBJECT_0) {
            if (TerminateProcess(process, 1) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0) {
                log.info(Narrow(p.image) + " did not quit when asked; it was ended");
            } else {
                log.error(Narrow(p.image) + " is still running and could not be ended");
                ended = false;
            }
        }
        CloseHandle(process);
    }
    return ended;
}

std::vector<RecordItem> RemoveItems(const std::vector<RecordItem>& items, Log& log)
{
    std::vector<RecordItem> left;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        std::string why, note;
        if (!RemoveItem(*it, &why, &note)) {
            log.error(why);
            left.push_back(*it);
        }
        if (!note.empty()) log.info(note);
    }
    std::reverse(left.begin(), left.end());
    return left;
}

// ---- where the package's files come from ------------------------------------------------------

// A package folder's files, or a cabinet's files unpacked in memory.
class PackageFiles {
public:
    virtual ~PackageFiles() = default;
    // The manifest's name and what the package is, as messages name them.
    virtual const char* manifestName() const = 0;
    virtual const char* noun() const = 0;
    virtual bool has(const std::u16string& name) const = 0;
    // Copies the file to a device path, replacing what is there; false with the last error set.
    virtual bool copyTo(const std::u16string& name, const std::u16string& destination) = 0;
    // A device path from which the file can be loaded as a library.
    virtual bool loadablePath(const std::u16string& name, std::u16string* path) = 0;
};

class FolderFiles : public PackageFiles {
public:
    explicit FolderFiles(std::u16string folder) : folder_(std::move(folder)) {}
    const char* manifestName() const override { return "manifest.txt"; }
    const char* noun() const override { return "package"; }
    bool has(const std::u16string& name) const override
    {
        DWORD a = GetFileAttributesW(JoinPath(folder_, name).c_str());
        return a != INVALID_FILE_ATTRIBUTES && !IsFolder(a);
    }
    bool copyTo(const std::u16string& name, const std::u16string& destination) override
    {
        return CopyFileW(JoinPath(folder_, name).c_str(), destination.c_str(), FALSE);
    }
    bool loadablePath(const std::u16string& name, std::u16string* path) override
    {
        *path = JoinPath(folder_, name);
        return true;
    }

private:
    std::u16string folder_;
};

class CabinetFiles : public PackageFiles {
public:
    explicit CabinetFiles(std::vector<CabinetFile> files)
    {
        for (auto& f : files) files_[Folded(f.name)] = std::move(f.bytes);
    }
    ~CabinetFiles() override
    {
        if (!unpacked_.empty()) DeleteFileW(unpacked_.c_str());
    }
    const char* manifestName() const override { return kSetupXmlName; }
    const char* noun() const override { return "cabinet"; }
    bool has(const std::u16string& name) const override { return files_.count(Folded(name)); }
    bool copyTo(const std::u16string& name, const std::u16string& destination) override
    {
        auto it = files_.find(Folded(name));
        if (it == files_.end()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        HANDLE file = CreateFileW(destination.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        bool ok = WriteFile(file, it->second.data(), DWORD(it->second.size()), &written, nullptr) &&
                  written == it->second.size();
        DWORD error = GetLastError();
        CloseHandle(file);
        if (!ok) {
            DeleteFileW(destination.c_str());
            SetLastError(error);
        }
        return ok;
    }
    // The library is unpacked into \Temp for as long as the installer runs.
    bool loadablePath(const std::u16string& name, std::u16string* path) override
    {
        if (unpacked_.empty()) {
            CreateDirectoryW(TEXT("\\Temp"), nullptr);
            std::u16string temp =
                u"\\Temp\\wceload-" + Widen(std::to_string(GetCurrentProcessId())) + u".dll";
            if (!copyTo(name, temp)) return false;
            unpacked_ = temp;
        }
        *path = unpacked_;
        return true;
    }

private:
    std::map<std::u16string, std::string> files_;
    std::u16string unpacked_;
};

// ---- checking the package against the device ----------------------------------------------------


class Checker {
public:
    Checker(const PackageFiles& files, const InstallRecord* earlier,
            std::vector<std::string>& errors)
        : files_(files), earlier_(earlier), errors_(errors)
    {}

    void source(int line, const std::u16string& name)
    {
        if (!files_.has(name))
            fail(line, std::string("the ") + files_.noun() + " has no file '" + Narrow(name) + "'");
    }

    // The folders above a path must be folders of the device (or not exist yet); with `item`
    // the path itself must be free, or made by an earlier installation of this package.
    void place(int line, const std::u16string& path, const char* what, const ItemKind* item)
    {
        if (IsInside(path, kAppMgrFolder)) {
            fail(line,
                 std::string(what) + " " + Narrow(path) + " is in the installer's own folder");
            return;
        }
        std::vector<std::u16string> chain = ParentFolders(path);
        chain.push_back(path);
        for (size_t i = 0; i < chain.size(); ++i) {
            bool last = i + 1 == chain.size();
            DWORD a = GetFileAttributesW(chain[i].c_str());
            if (a == INVALID_FILE_ATTRIBUTES) {
                DWORD error = GetLastError();
                if (IsMissing(error)) return;  // from here on everything is made
                fail(line, std::string(what) + " " + Narrow(path) +
                               " is outside the device or cannot be reached (" + ErrorText(error) +
                               ")");
                return;
            }
            if (!last && !IsFolder(a)) {
                fail(line, std::string(what) + " " + Narrow(path) + ": " + Narrow(chain[i]) +
                               " is a file, not a folder");
                return;
            }
            if (last && item) {
                if (IsFolder(a)) {
                    fail(line, std::string(what) + " " + Narrow(path) + " is a folder");
                } else if (!earlier_ || !earlier_->has(*item, path)) {
                    fail(line, std::string(what) + " " + Narrow(path) +
                                   " already exists and was not installed by this package");
                }
            }
            if (last && !item && !IsFolder(a))
                fail(line, std::string(what) + " " + Narrow(path) + " is a file, not a folder");
        }
    }

    void value(int line, const std::u16string& key, const std::u16string& name)
    {
        if (ValueExists(key, name) && (!earlier_ || !earlier_->has(ItemKind::Value, key, name)))
            fail(line, "registry value " + Narrow(key) + "|" + Narrow(name) +
                           " already exists and was not set by this package");
    }

private:
    static bool IsInside(const std::u16string& path, std::u16string_view folder)
    {
        return path.size() > folder.size() && SameText(path.substr(0, folder.size()), folder) &&
               path[folder.size()] == u'\\';
    }
    void fail(int line, const std::string& text)
    {
        errors_.push_back(line ? std::string(files_.manifestName()) + " line " +
                                     std::to_string(line) + ": " + text
                               : text);
    }

    const PackageFiles& files_;
    const InstallRecord* earlier_;
    std::vector<std::string>& errors_;
};

// ---- making the package's items -----------------------------------------------------------------

struct Failures {
    WORD dirs = 0, files = 0, regKeys = 0, regValues = 0, shortcuts = 0;
    bool any() const { return dirs || files || regKeys || regValues || shortcuts; }
};

// Makes a folder and the missing ones above it, recording those it made.
bool MakeFolder(const std::u16string& path, InstallRecord& record, Log& log)
{
    std::vector<std::u16string> chain = ParentFolders(path);
    chain.push_back(path);
    for (const auto& folder : chain) {
        if (IsFolder(GetFileAttributesW(folder.c_str()))) continue;
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            log.error("cannot make the folder " + Narrow(folder) + " (" +
                      ErrorText(GetLastError()) + ")");
            return false;
        }
        record.add(ItemKind::Folder, folder);
    }
    return true;
}

bool MakeParent(const std::u16string& path, InstallRecord& record, Log& log)
{
    std::vector<std::u16string> parents = ParentFolders(path);
    return parents.empty() || MakeFolder(parents.back(), record, log);
}

// The target as the shortcut holds it: quoted when it has a space, as CE's shell expects.
std::u16string ShortcutTarget(const std::u16string& target)
{
    return target.find(u' ') == std::u16string::npos ? target : u"\"" + target + u"\"";
}

Failures MakeItems(const Manifest& m, PackageFiles& package, InstallRecord& record, Log& log)
{
    Failures failed;
    if (!MakeFolder(m.installDir, record, log)) ++failed.dirs;
    for (const auto& d : m.folders)
        if (!MakeFolder(d.path, record, log)) ++failed.dirs;
    for (const auto& f : m.files) {
        if (!MakeParent(f.destination, record, log)) {
            ++failed.dirs;
            ++failed.files;
            continue;
        }
        if (!package.copyTo(f.source, f.destination)) {
            log.error("cannot copy " + Narrow(f.source) + " to " + Narrow(f.destination) + " (" +
                      ErrorText(GetLastError()) + ")");
            ++failed.files;
            continue;
        }
        record.add(ItemKind::File, f.destination);
    }
    for (const auto& s : m.shortcuts) {
        if (!MakeParent(s.shortcut, record, log)) {
            ++failed.dirs;
            ++failed.shortcuts;
            continue;
        }
        // Only an earlier installation's own shortcut can be there (Checker saw to that).
        DeleteFileW(s.shortcut.c_str());
        std::u16string path = s.shortcut, target = ShortcutTarget(s.target);
        if (!SHCreateShortcut(path.data(), target.data())) {
            log.error("cannot create the shortcut " + Narrow(s.shortcut) + " (" +
                      ErrorText(GetLastError()) + ")");
            ++failed.shortcuts;
            continue;
        }
        record.add(ItemKind::Shortcut, s.shortcut);
    }
    for (const auto& r : m.registry) {
        HKEY key;
        LONG e = CreateKeyRecorded(r.key, record, &key);
        if (e != ERROR_SUCCESS) {
            log.error("cannot create the registry key " + Narrow(r.key) + " (" +
                      ErrorText(DWORD(e)) + ")");
            ++failed.regKeys;
            continue;
        }
        e = RegSetValueExW(key, r.name.c_str(), 0, r.type, r.data.data(), DWORD(r.data.size()));
        RegCloseKey(key);
        if (e != ERROR_SUCCESS) {
            log.error("cannot set the registry value " + Narrow(r.key) + "|" + Narrow(r.name) +
                      " (" + ErrorText(DWORD(e)) + ")");
            ++failed.regValues;
            continue;
        }
        record.add(ItemKind::Value, r.key, r.name);
    }
    return failed;
}

// Each problem on a line of its own; the last says that nothing happened.
void RefuseWith(Log& log, const std::vector<std::string>& errors)
{
    for (size_t i = 0; i + 1 < errors.size(); ++i) log.error(errors[i]);
    log.error((errors.empty() ? std::string("refused") : errors.back()) +
              "; the package was not installed; nothing was changed");
}

constexpr size_t kMaxCabinetBytes = size_t(32) << 20;

// The package at a device path: a folder with manifest.txt, or a cabinet with _setup.xml.
std::unique_ptr<PackageFiles> OpenPackage(const std::u16string& packagePath, Manifest* m,
                                          Log& log)
{
    std::u16string path;
    std::string why;
    if (!NormaliseDevicePath(packagePath, &path, &why)) {
        log.error("the package '" + Narrow(packagePath) + "' " + why);
        return nullptr;
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        log.error(IsMissing(error)
                      ? Narrow(path) + " does not exist"
                      : "cannot reach " + Narrow(path) + " (" + ErrorText(error) + ")");
        return nullptr;
    }
    std::vector<std::string> errors;
    if (IsFolder(attributes)) {
        std::u16string manifestPath = JoinPath(path, u"manifest.txt");
        auto bytes = ReadWholeFile(manifestPath, kMaxManifestBytes);
        if (!bytes) {
            DWORD error = GetLastError();
            log.error(IsMissing(error)
                          ? Narrow(path) + " is not a package: it has no manifest.txt"
                          : "cannot read " + Narrow(manifestPath) + " (" + ErrorText(error) + ")");
            return nullptr;
        }
        if (!ParseManifest(*bytes, m, &errors)) {
            for (auto& e : errors)
                if (e.rfind("line ", 0) == 0) e = "manifest.txt " + e;
            RefuseWith(log, errors);
            return nullptr;
        }
        return std::make_unique<FolderFiles>(path);
    }

    // A cabinet is unpacked and checked whole before anything else: one line says what is wrong.
    auto bytes = ReadWholeFile(path, kMaxCabinetBytes);
    if (!bytes) {
        DWORD error = GetLastError();
        log.error(error == 223 ? Narrow(path) + " is larger than 32 MB, more than a package may be"
                               : "cannot read " + Narrow(path) + " (" + ErrorText(error) + ")");
        return nullptr;
    }
    std::vector<CabinetFile> files;
    if (!ReadCabinet(*bytes, &files, &why)) {
        log.error(Narrow(path) + " " + why + "; nothing was installed");
        return nullptr;
    }
    auto setup = std::find_if(files.begin(), files.end(),
                              [](const CabinetFile& f) { return SameText(f.name, u"_setup.xml"); });
    if (setup == files.end()) {
        log.error(Narrow(path) + " is not a package: the cabinet has no _setup.xml");
        return nullptr;
    }
    std::string xml = std::move(setup->bytes);
    files.erase(setup);
    if (!ParseSetupXml(xml, m, &errors)) {
        for (auto& e : errors)
            if (e.rfind("line ", 0) == 0) e = std::string(kSetupXmlName) + " " + e;
        RefuseWith(log, errors);
        return nullptr;
    }
    return std::make_unique<CabinetFiles>(std::move(files));
}

}  // namespace

int Install(const std::u16string& packagePath, Log& log)
{
    Manifest m;
    std::unique_ptr<PackageFiles> package = OpenPackage(packagePath, &m, log);
    if (!package) return kRefused;
    std::string why;
    std::vector<std::string> errors;

    InstallRecord earlier;
    RecordState state = ReadRecord(m.name, &earlier, &why);
    if (state == RecordState::Damaged) {
        RefuseWith(log, {"the record of the earlier installation is damaged: " + why});
        return kRefused;
    }
    bool previouslyInstalled = state == RecordState::Read;
    const InstallRecord* mine = previouslyInstalled ? &earlier : nullptr;

    Checker check(*package, mine, errors);
    if (!m.setupLibrary.empty()) check.source(m.setupLibraryLine, m.setupLibrary);
    for (const auto& d : m.folders) check.place(d.line, d.path, "folder", nullptr);
    ItemKind file = ItemKind::File, shortcut = ItemKind::Shortcut;
    for (const auto& f : m.files) {
        check.source(f.line, f.source);
        check.place(f.line, f.destination, "destination", &file);
    }
    for (const auto& s : m.shortcuts) check.place(s.line, s.shortcut, "shortcut", &shortcut);
    for (const auto& r : m.registry) check.value(r.line, r.key, r.name);
    check.place(0, m.installDir, "InstallDir", nullptr);
    if (!errors.empty()) {
        RefuseWith(log, errors);
        return kRefused;
    }

    // The library is loaded from the package; the installer keeps a copy for the removal.
    SetupLibrary library;
    std::u16string libraryPath;
    if (!m.setupLibrary.empty() && !package->loadablePath(m.setupLibrary, &libraryPath)) {
        RefuseWith(log, {"cannot unpack the setup library " + Narrow(m.setupLibrary) + " (" +
                         ErrorText(GetLastError()) + ")"});
        return kRefused;
    }
    if (!m.setupLibrary.empty() && !library.load(libraryPath, &why)) {
        RefuseWith(log, {why});
        return kRefused;
    }
    ParentWindow parent;
    if (library.installInit &&
        library.installInit(parent.get(), TRUE, previouslyInstalled, m.installDir.c_str()) !=
            codeINSTALL_INIT_CONTINUE) {
        log.error("the setup library cancelled the installation of " + Narrow(m.name) +
                  "; nothing was changed");
        return kCancelled;
    }

    InstallRecord record = previouslyInstalled ? earlier : InstallRecord{};
    record.name = m.name;
    record.installDir = m.installDir;
    size_t before = record.items.size();
    Failures failed = MakeItems(m, *package, record, log);
    if (!m.setupLibrary.empty()) {
        std::u16string copy = SetupLibraryCopyPath(m.name);
        CreateDirectoryW(kAppMgrFolder, nullptr);
        if (CopyFileW(libraryPath.c_str(), copy.c_str(), FALSE)) {
            record.setupLibrary = copy;
        } else {
            log.error("cannot keep the setup library as " + Narrow(copy) + " (" +
                      ErrorText(GetLastError()) + "); its removal exports will not be called");
            ++failed.files;
        }
    } else if (!record.setupLibrary.empty()) {
        // This version has no setup library: the earlier one's must not run at removal.
        DeleteFileW(record.setupLibrary.c_str());
        record.setupLibrary.clear();
    }
    CreateDirectoryW(kAppMgrFolder, nullptr);
    if (!WriteRecord(record)) {
        log.error("cannot write " + Narrow(RecordPath(m.name)) + " (" + ErrorText(GetLastError()) +
                  "); what this installation made is taken away again");
        std::vector<RecordItem> made(record.items.begin() + long(before), record.items.end());
        RemoveItems(made, log);
        if (!previouslyInstalled) DeleteFileW(SetupLibraryCopyPath(m.name).c_str());
        return kIncomplete;
    }

    if (library.installExit &&
        library.installExit(parent.get(), m.installDir.c_str(), failed.dirs, failed.files,
                            failed.regKeys, failed.regValues,
                            failed.shortcuts) == codeINSTALL_EXIT_UNINSTALL) {
        std::vector<RecordItem> left = RemoveItems(record.items, log);
        DeleteFileW(SetupLibraryCopyPath(m.name).c_str());
        if (left.empty()) {
            RemoveRecord(m.name);
        } else {
            record.items = left;
            record.setupLibrary.clear();
            WriteRecord(record);
        }
        log.error("the setup library undid the installation of " + Narrow(m.name));
        return kCancelled;
    }

    size_t files = 0, shortcuts = 0, values = 0;
    for (const auto& item : record.items) {
        files += item.kind == ItemKind::File;
        shortcuts += item.kind == ItemKind::Shortcut;
        values += item.kind == ItemKind::Value;
    }
    if (failed.any()) {
        log.error(Narrow(m.name) + " is only partly installed: " + std::to_string(failed.dirs) +
                  " folders, " + std::to_string(failed.files) + " files, " +
                  std::to_string(failed.shortcuts) + " shortcuts, " +
                  std::to_string(failed.regKeys) + " registry keys and " +
                  std::to_string(failed.regValues) +
                  " registry values failed; removing it takes away what was made");
        return kIncomplete;
    }
    log.info(std::string(previouslyInstalled ? "reinstalled " : "installed ") + Narrow(m.name) +
             " in " + Narrow(m.installDir) + ": " + std::to_string(files) + " files, " +
             std::to_string(shortcuts) + " shortcuts, " + std::to_string(values) +
             " registry values");
    return kDone;
}

int Uninstall(const std::u16string& packageName, Log& log)
{
    if (!IsValidPackageName(packageName)) {
        log.error("'" + Narrow(packageName) + "' is not a package name");
        return kRefused;
    }
    InstallRecord record;
    std::string why;
    switch (ReadRecord(packageName, &record, &why)) {
    case RecordState::Missing:
        log.error(Narrow(packageName) + " is not installed");
        return kNotInstalled;
    case RecordState::Damaged: log.error(why + "; nothing was removed"); return kRefused;
    case RecordState::Read: break;
    }

    SetupLibrary library;
    if (!record.setupLibrary.empty() && !library.load(record.setupLibrary, &why))
        log.info("removing without the setup library: " + why);
    ParentWindow parent;
    if (library.uninstallInit && library.uninstallInit(parent.get(), record.installDir.c_str()) !=
                                     codeUNINSTALL_INIT_CONTINUE) {
        log.error("the setup library cancelled the removal of " + Narrow(record.name) +
                  "; nothing was removed");
        return kCancelled;
    }
    if (!EndRunningPrograms(record.items, log)) {
        log.error(Narrow(record.name) + " was not removed: one of its programs is still running");
        return kIncomplete;
    }
    std::vector<RecordItem> left = RemoveItems(record.items, log);
    if (library.uninstallExit) library.uninstallExit(parent.get());

    if (!record.setupLibrary.empty()) {
        library.unload();  // before its file goes
        DeleteFileW(record.setupLibrary.c_str());
    }
    if (!left.empty()) {
        record.items = left;
        record.setupLibrary.clear();
        WriteRecord(record);
        log.error(Narrow(record.name) + " is only partly removed: " + std::to_string(left.size()) +
                  " items are still there; removing it again retries them");
        return kIncomplete;
    }
    RemoveRecord(record.name);
    log.info("removed " + Narrow(record.name));
    return kDone;
}

}  // namespace wceload
