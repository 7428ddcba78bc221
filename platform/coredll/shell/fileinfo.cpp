// SHGetFileInfo: the icon and display name of a file, for the shell and for task lists.
//
// An executable or library shows its first icon group; a shortcut the icon it names after '?',
// else the icon of its target. Other files and folders have no icon here.
//
// A task list asks again, at every refresh, for the icon of each program that has none. What was
// found for such an image is kept with the identity and times of the file, and stands while they
// are unchanged: checking costs one stat, no walk of the device's path, no open, no read and no
// allocation. Any write or replacement changes the file's times or identity, a rename or removal
// on the path makes the stat fail or find another file, and a time too close to the present to
// tell a later change in the same clock step is never relied on, so the next call after a change
// reads the file again. A path written in another case than the host's names was matched by a
// scan of each folder, which a new entry could change: such a path keeps the stamps of every
// folder on it too.
#include "shell/image_resources.h"
#include "shell/shell_internal.h"

#include "base/text.h"
#include "vfs/vfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

using namespace coredll;

namespace {

constexpr UINT kSupportedFlags = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_DISPLAYNAME;

bool IsImage(std::u16string_view path)
{
    return HasExtension(path, u".exe") || HasExtension(path, u".dll");
}

// A file's or folder's state as far as what it holds or lists goes.
struct Stamp {
    uint64_t device;
    uint64_t inode;
    uint32_t mode;
    uint64_t size;
    statx_timestamp modified, changed;
};

bool operator==(const statx_timestamp& a, const statx_timestamp& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The image root, opened once, so that a stamp walks only the device's part of a path and not
// the host's folders above it.
struct Root {
    std::string path;   // without a trailing '/'
    int fd = -1;
};

const Root& ImageRoot()
{
    static const Root root = [] {
        Root r;
        r.path = vfs::ClientRoot();
        while (r.path.size() > 1 && r.path.back() == '/') r.path.pop_back();
        r.fd = open(r.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return r;
    }();
    return root;
}

// Read with statx, as every file-time call reads times, and compared below with the kernel's own
// clock (the one it stamps files with), so neither side is a shifted copy of the other.
bool TakeStamp(const char* hostPath, Stamp* stamp)
{
    const Root& root = ImageRoot();
    int dir = AT_FDCWD;
    const char* path = hostPath;
    if (root.fd >= 0 && std::strncmp(hostPath, root.path.c_str(), root.path.size()) == 0 &&
        (hostPath[root.path.size()] == '/' || !hostPath[root.path.size()])) {
        dir = root.fd;
        path = hostPath + root.path.size();
        while (*path == '/') ++path;
        if (!*path) path = ".";
    }
    struct statx sx;
    if (statx(dir, path, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) != 0) return false;
    *stamp = Stamp{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, sx.stx_mode,
                   sx.stx_size, sx.stx_mtime, sx.stx_ctime};
    return true;
}

timespec FileClockNow()
{
    timespec now{};
    syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
    return now;
}

bool SamePath(const char16_t* a, const char16_t* b)
{
    for (; *a == *b; ++a, ++b)
        if (!*a) return true;
    return false;
}

bool SameStamp(const Stamp& a, const Stamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.mode == b.mode && a.size == b.size &&
           a.modified == b.modified && a.changed == b.changed;
}

// Images found to have no icon, by the path as the caller wrote it.
class NoIconCache {
    static constexpr size_t kHostChars = 1024;
    static constexpr size_t kMaxDepth = 24;
    static constexpr size_t kEntries = 32;
    // File systems keep times in steps of up to two seconds.
    static constexpr time_t kSettledSeconds = 3;

public:
    // Whether path names an image known to have no icon, unchanged since; its error if so.
    bool Find(const char16_t* path, DWORD* error)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry& e : m_entries) {
            if (!e.used || !SamePath(e.path, path)) continue;
            if (Unchanged(e)) {
                *error = e.error;
                return true;
            }
            e.used = false;
            return false;
        }
        return false;
    }

    // The state of path's file and folders before it is read, so that Remember can tell that
    // what was read is what they hold. False when the path cannot be kept.
    struct Before {
        char hostPath[kHostChars];
        size_t ends[kMaxDepth];   // where each folder's path and then the file's end
        size_t count = 0;
        Stamp stamps[kMaxDepth];
        timespec taken;
    };
    static bool Prepare(const char16_t* path, Before* before)
    {
        const size_t length = std::char_traits<char16_t>::length(path);
        if (length >= MAX_PATH) return false;
        const std::string root = vfs::ClientRoot();
        int error = 0;
        auto resolved = vfs::Resolve(root, std::u16string_view(path, length), error);
        if (!resolved || !resolved->exists || resolved->isDirectory ||
            resolved->hostPath.size() >= kHostChars)
            return false;
        const std::string& host = resolved->hostPath;
        std::memcpy(before->hostPath, host.c_str(), host.size() + 1);
        // The root's own path, then each folder below it, then the file.
        size_t rootEnd = root.size();
        while (rootEnd > 1 && root[rootEnd - 1] == '/') --rootEnd;
        if (host.compare(0, rootEnd, root, 0, rootEnd) != 0) return false;
        before->count = 0;
        if (!NamesHostExactly(path, host, rootEnd)) {
            before->ends[before->count++] = rootEnd;
            for (size_t i = rootEnd + 1; i < host.size(); ++i) {
                if (host[i] != '/') continue;
                if (before->count + 1 >= kMaxDepth) return false;
                before->ends[before->count++] = i;
            }
        }
        before->ends[before->count++] = host.size();
        before->taken = FileClockNow();
        return Stamps(before->hostPath, before->ends, before->count, before->stamps);
    }

    // Keeps error for path if its file and folders stand as Prepare found them, and their times
    // lie far enough in the past that a change now would show.
    void Remember(const char16_t* path, const Before& before, DWORD error)
    {
        Stamp now[kMaxDepth];
        if (!Stamps(before.hostPath, before.ends, before.count, now)) return;
        for (size_t i = 0; i < before.count; ++i)
            if (!SameStamp(now[i], before.stamps[i]) ||
                now[i].modified.tv_sec + kSettledSeconds > before.taken.tv_sec)
                return;
        std::lock_guard<std::mutex> lock(m_mutex);
        Entry* slot = nullptr;
        for (Entry& e : m_entries)
            if (!e.used) { slot = &e; break; }
        if (!slot) slot = &m_entries[m_next++ % kEntries];
        const size_t length = std::char_traits<char16_t>::length(path);
        std::char_traits<char16_t>::copy(slot->path, path, length + 1);
        std::memcpy(slot->hostPath, before.hostPath, sizeof slot->hostPath);
        std::memcpy(slot->ends, before.ends, sizeof slot->ends);
        std::memcpy(slot->stamps, before.stamps, sizeof slot->stamps);
        slot->count = before.count;
        slot->error = error;
        slot->used = true;
    }

private:
    // Whether path, as written, is the host path below the root: every component found by its
    // own name, none by a case-insensitive scan that a new entry in its folder could change.
    static bool NamesHostExactly(const char16_t* path, const std::string& host, size_t rootEnd)
    {
        std::string written = base::Utf16ToUtf8(path);
        for (char& c : written)
            if (c == '\\') c = '/';
        if (written.empty() || written[0] != '/') written.insert(written.begin(), '/');
        return host.size() - rootEnd == written.size() &&
               host.compare(rootEnd, std::string::npos, written) == 0;
    }

    struct Entry {
        bool used = false;
        char16_t path[MAX_PATH];
        char hostPath[kHostChars];
        size_t ends[kMaxDepth];
        size_t count = 0;
        Stamp stamps[kMaxDepth];
        DWORD error = 0;
    };

    static bool Stamps(const char* hostPath, const size_t* ends, size_t count, Stamp* out)
    {
        char prefix[kHostChars];
        std::memcpy(prefix, hostPath, ends[count - 1] + 1);
        // The file first: what changes most often is checked before the rest.
        for (size_t i = count; i-- > 0;) {
            prefix[ends[i]] = 0;
            if (!TakeStamp(prefix, &out[i])) return false;
        }
        return true;
    }

    static bool Unchanged(const Entry& e)
    {
        char prefix[kHostChars];
        std::memcpy(prefix, e.hostPath, e.ends[e.count - 1] + 1);
        for (size_t i = e.count; i-- > 0;) {
            prefix[e.ends[i]] = 0;
            Stamp now;
            if (!TakeStamp(prefix, &now) || !SameStamp(now, e.stamps[i])) return false;
        }
        return true;
    }

    std::mutex m_mutex;
    Entry m_entries[kEntries];
    size_t m_next = 0;
};

NoIconCache& NoIcons()
{
    static NoIconCache cache;
    return cache;
}

// An image's icon; an image without one is remembered as such.
HICON ImageIcon(const std::u16string& path, int cx, int cy)
{
    DWORD error = 0;
    if (NoIcons().Find(path.c_str(), &error)) {
        SetLastError(error);
        return nullptr;
    }
    NoIconCache::Before before;
    const bool keep = NoIconCache::Prepare(path.c_str(), &before);
    bool readFailed = false;
    HICON icon = LoadImageIcon(path.c_str(), 0, cx, cy, &readFailed);
    if (!icon && keep && !readFailed) {
        error = GetLastError();
        if (error == ERROR_RESOURCE_DATA_NOT_FOUND || error == ERROR_RESOURCE_NAME_NOT_FOUND)
            NoIcons().Remember(path.c_str(), before, error);
        SetLastError(error);
    }
    return icon;
}

HICON IconOf(std::u16string path, int cx, int cy)
{
    for (int hop = 0; hop <= kMaxShortcutHops; ++hop) {
        if (IsImage(path)) return ImageIcon(path, cx, cy);
        if (!HasExtension(path, u".lnk")) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        auto shortcut = ReadShortcutFile(path.c_str());
        if (!shortcut) return nullptr;
        if (!shortcut->iconModule.empty())
            return LoadImageIcon(ResolveImagePath(shortcut->iconModule).c_str(), shortcut->iconId,
                                 cx, cy);
        path = ResolveImagePath(SplitCommand(shortcut->command).image);
    }
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
}

// The name the shell shows: the file name, without ".lnk" for a shortcut.
std::u16string DisplayName(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'\\');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (HasExtension(name, u".lnk")) name.resize(name.size() - 4);
    return name;
}

}  // namespace

extern "C" {

DWORD_PTR WINAPI SHGetFileInfo(LPCWSTR pszPath, DWORD, SHFILEINFO* psfi, UINT, UINT uFlags)
{
    if (!pszPath || !*pszPath || !psfi || (uFlags & ~kSupportedFlags)) {
        SetLastError(uFlags & ~kSupportedFlags ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (uFlags & SHGFI_ICON) {
        // Known to have no icon, and unchanged since: answered without touching the file.
        DWORD error = 0;
        if (IsImage(pszPath) && NoIcons().Find(pszPath, &error)) {
            SetLastError(error);
            return 0;
        }
    }
    std::u16string path = pszPath;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    HICON icon = nullptr;
    if (uFlags & SHGFI_ICON) {
        bool small = uFlags & SHGFI_SMALLICON;
        int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
        int cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
        icon = IconOf(path, cx, cy);
        if (!icon) return 0;
    }
    if (uFlags & SHGFI_ICON) {
        psfi->hIcon = icon;
        psfi->iIcon = 0;
    }
    if (uFlags & SHGFI_DISPLAYNAME) {
        std::u16string name = DisplayName(path).substr(0, MAX_PATH - 1);
        name.copy(psfi->szDisplayName, name.size());
        psfi->szDisplayName[name.size()] = 0;
    }
    return 1;
}

}  // extern "C"
