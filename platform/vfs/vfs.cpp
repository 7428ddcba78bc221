#include "vfs/vfs.h"

#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vfs {

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

Fd::~Fd()
{
    if (m_fd >= 0)
        close(m_fd);
}

int Fd::Release()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

int Win32Error(int err)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;                     // ERROR_FILE_NOT_FOUND
    case ENOTDIR: return 3;                    // ERROR_PATH_NOT_FOUND
    case EMFILE: case ENFILE: return 4;        // ERROR_TOO_MANY_OPEN_FILES
    case EACCES: case EPERM: case ELOOP: case EISDIR: return 5;  // ERROR_ACCESS_DENIED
    case ENOMEM: return 8;                     // ERROR_NOT_ENOUGH_MEMORY
    case EXDEV: return 17;                     // ERROR_NOT_SAME_DEVICE
    case EROFS: return 19;                     // ERROR_WRITE_PROTECT
    case ETXTBSY: return 32;                   // ERROR_SHARING_VIOLATION
    case EEXIST: return 80;                    // ERROR_FILE_EXISTS
    case EINVAL: return 87;                    // ERROR_INVALID_PARAMETER
    case ENOSPC: case EDQUOT: return 112;      // ERROR_DISK_FULL
    case ENOTEMPTY: return 145;                // ERROR_DIR_NOT_EMPTY
    case EBUSY: return 170;                    // ERROR_BUSY
    case ENAMETOOLONG: return 206;             // ERROR_FILENAME_EXCED_RANGE
    case EFBIG: return 223;                    // ERROR_FILE_TOO_LARGE
    case EIO: return 1117;                     // ERROR_IO_DEVICE
    }
    return 31;                                 // ERROR_GEN_FAILURE
}

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool AllDots(std::u16string_view name)
{
    return name.find_first_not_of(u'.') == std::u16string_view::npos;
}

// Checks one component. Wildcards are allowed only in patterns.
int CheckComponent(std::u16string_view name, bool pattern)
{
    if (name.size() > kMaxComponent)
        return kErrorFilenameTooLong;
    if (name.size() >= 2 && AllDots(name))
        return kErrorInvalidName;  // "..": CE has no parent directory entries
    for (char16_t c : name) {
        if (c < 0x20)
            return kErrorInvalidName;
        switch (c) {
        case u'<': case u'>': case u':': case u'"': case u'|':
            return kErrorInvalidName;
        case u'*': case u'?':
            if (!pattern)
                return kErrorInvalidName;
        }
    }
    return 0;
}

bool ValidCeName(std::u16string_view name)
{
    return !name.empty() && name != u"." && CheckComponent(name, false) == 0;
}

int CheckWholePath(std::u16string_view path)
{
    if (path.size() >= kMaxPath)
        return kErrorFilenameTooLong;
    if (path.find(u'\0') != std::u16string_view::npos)
        return kErrorInvalidName;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return kErrorInvalidName;  // network or device namespace paths
    return 0;
}

// Splits a CE path into its components, dropping empty and "." ones.
bool SplitPath(std::u16string_view path, std::vector<std::u16string_view>* parts, int& error)
{
    if ((error = CheckWholePath(path)) != 0)
        return false;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i]))
            ++i;
        std::u16string_view part = path.substr(start, i - start);
        if (part.empty() || part == u".")
            continue;
        if ((error = CheckComponent(part, false)) != 0)
            return false;
        parts->push_back(part);
    }
    return true;
}

std::string RootPath(const std::string& root)
{
    std::string r = root;
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return r;
}

std::string Join(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

enum class Lookup { Found, Missing, Failed };

// Finds the host entry for a CE component in dir: the exact name if present, else the bytewise
// smallest name that is equal ignoring case. Never follows a link.
Lookup FindEntry(int dir, std::u16string_view component, std::string* hostName, struct stat* st,
                 int& error)
{
    std::string exact = base::Utf16ToUtf8(component);
    if (exact.size() > NAME_MAX) {
        error = kErrorFilenameTooLong;
        return Lookup::Failed;
    }
    if (fstatat(dir, exact.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0) {
        *hostName = exact;
        return Lookup::Found;
    }
    if (errno != ENOENT) {
        error = Win32Error(errno);
        return Lookup::Failed;
    }
    int scanFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scanFd < 0) {
        error = Win32Error(errno);
        return Lookup::Failed;
    }
    DIR* d = fdopendir(scanFd);
    if (!d) {
        close(scanFd);
        error = Win32Error(errno);
        return Lookup::Failed;
    }
    bool found = false;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (base::EqualsNoCase(base::Utf8ToUtf16(name), component) &&
            (!found || name < *hostName)) {
            *hostName = std::string(name);
            found = true;
        }
    }
    closedir(d);
    if (found && fstatat(dir, hostName->c_str(), st, AT_SYMLINK_NOFOLLOW) == 0)
        return Lookup::Found;
    return Lookup::Missing;
}

int64_t Nanoseconds(const statx_timestamp& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool FillEntry(int dir, const std::string& name, DirEntry* entry, int& error)
{
    struct statx sx;
    const char* path = name.empty() ? "." : name.c_str();
    if (statx(dir, path, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        error = Win32Error(errno);
        return false;
    }
    if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode)) {
        error = kErrorAccessDenied;
        return false;
    }
    entry->isDirectory = S_ISDIR(sx.stx_mode);
    entry->readOnly = (sx.stx_mode & S_IWUSR) == 0;
    entry->size = entry->isDirectory ? 0 : sx.stx_size;
    entry->writeNs = Nanoseconds(sx.stx_mtime);
    entry->accessNs = Nanoseconds(sx.stx_atime);
    entry->createNs = (sx.stx_mask & STATX_BTIME) ? Nanoseconds(sx.stx_btime) : entry->writeNs;
    return true;
}

}  // namespace

std::optional<Location> Locate(const std::string& root, std::u16string_view cePath, int& error)
{
    error = 0;
    std::vector<std::u16string_view> parts;
    if (!SplitPath(cePath, &parts, error))
        return std::nullopt;
    if (root.empty()) {
        error = kErrorPathNotFound;
        return std::nullopt;
    }
    Location loc;
    loc.dir = Fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!loc.dir) {
        error = kErrorPathNotFound;
        return std::nullopt;
    }
    loc.hostPath = RootPath(root);
    if (parts.empty()) {
        loc.exists = loc.isDirectory = true;
        return loc;
    }
    struct stat st;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string name;
        switch (FindEntry(loc.dir.Get(), parts[i], &name, &st, error)) {
        case Lookup::Failed:
            return std::nullopt;
        case Lookup::Missing:
            error = kErrorPathNotFound;
            return std::nullopt;
        case Lookup::Found:
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            error = kErrorAccessDenied;
            return std::nullopt;
        }
        if (!S_ISDIR(st.st_mode)) {
            error = kErrorPathNotFound;
            return std::nullopt;
        }
        Fd next(openat(loc.dir.Get(), name.c_str(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            // Swapped for a link or a file since the lookup, or gone.
            error = errno == ELOOP ? kErrorAccessDenied
                    : (errno == ENOENT || errno == ENOTDIR) ? kErrorPathNotFound
                                                            : Win32Error(errno);
            return std::nullopt;
        }
        loc.dir = std::move(next);
        loc.hostPath = Join(loc.hostPath, name);
    }
    switch (FindEntry(loc.dir.Get(), parts.back(), &loc.name, &st, error)) {
    case Lookup::Failed:
        return std::nullopt;
    case Lookup::Missing:
        loc.name = base::Utf16ToUtf8(parts.back());
        break;
    case Lookup::Found:
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            error = kErrorAccessDenied;  // links, devices, FIFOs, sockets
            return std::nullopt;
        }
        loc.exists = true;
        loc.isDirectory = S_ISDIR(st.st_mode);
        break;
    }
    loc.hostPath = Join(loc.hostPath, loc.name);
    return loc;
}

std::optional<Resolved> Resolve(const std::string& root, std::u16string_view cePath, int& error)
{
    auto loc = Locate(root, cePath, error);
    if (!loc)
        return std::nullopt;
    return Resolved{loc->hostPath, loc->exists, loc->isDirectory};
}

int OpenResolved(const std::string& root, std::u16string_view cePath, int flags, mode_t mode,
                 int& error, Resolved* info)
{
    auto loc = Locate(root, cePath, error);
    if (!loc)
        return -1;
    if (info)
        *info = Resolved{loc->hostPath, loc->exists, loc->isDirectory};
    if (loc->name.empty() && !(flags & O_DIRECTORY)) {
        error = kErrorAccessDenied;  // the root is not a file
        return -1;
    }
    if (!loc->exists && !(flags & O_CREAT)) {
        error = kErrorFileNotFound;
        return -1;
    }
    // O_NONBLOCK guards against a FIFO slipped in after the lookup; it is dropped again below.
    const char* name = loc->name.empty() ? "." : loc->name.c_str();
    int fd = openat(loc->dir.Get(), name, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        error = Win32Error(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        close(fd);
        error = kErrorAccessDenied;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error = 0;
    return fd;
}

namespace {

// The CE path of host if it lies lexically under root.
std::optional<std::u16string> LexicalCePath(const std::string& root, const std::string& host)
{
    std::string r = RootPath(root);
    std::string_view rest;
    if (host == r) {
        return u"\\";
    } else if (r == "/" && !host.empty() && host[0] == '/') {
        rest = std::string_view(host).substr(1);
    } else if (host.size() > r.size() && host.compare(0, r.size(), r) == 0 &&
               host[r.size()] == '/') {
        rest = std::string_view(host).substr(r.size() + 1);
    } else {
        return std::nullopt;
    }
    std::u16string out;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t end = rest.find('/', i);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view part = rest.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        out += u'\\';
        out += base::Utf8ToUtf16(part);
    }
    return out.empty() ? u"\\" : out;
}

std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

}  // namespace

std::u16string ToCePath(const std::string& root, const std::string& hostPath)
{
    if (root.empty() || hostPath.empty())
        return {};
    if (auto ce = LexicalCePath(root, hostPath))
        return *ce;
    // The host path may be spelled through other links than the root (for example a module
    // path read from /proc): compare the resolved forms.
    std::string realRoot = RealPath(root);
    std::string realHost = RealPath(hostPath);
    if (realHost.empty()) {
        size_t slash = hostPath.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            std::string dir = RealPath(hostPath.substr(0, slash));
            if (!dir.empty())
                realHost = Join(dir, hostPath.substr(slash + 1));
        }
    }
    if (realRoot.empty() || realHost.empty())
        return {};
    if (auto ce = LexicalCePath(realRoot, realHost))
        return *ce;
    return {};
}

namespace {

bool MatchPlain(std::u16string_view p, std::u16string_view n)
{
    size_t pi = 0, ni = 0;
    size_t starP = std::u16string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() &&
                   (p[pi] == u'?' || base::FoldCase(p[pi]) == base::FoldCase(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::u16string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

}  // namespace

bool MatchPattern(std::u16string_view pattern, std::u16string_view name)
{
    if (MatchPlain(pattern, name))
        return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
        name.find(u'.') == std::u16string_view::npos)
        return MatchPlain(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::optional<std::vector<DirEntry>> FindFiles(const std::string& root,
                                               std::u16string_view cePattern, int& error)
{
    if ((error = CheckWholePath(cePattern)) != 0)
        return std::nullopt;
    size_t sep = cePattern.find_last_of(u"\\/");
    std::u16string_view dirPart = sep == std::u16string_view::npos ? u"" : cePattern.substr(0, sep);
    std::u16string_view pattern =
        sep == std::u16string_view::npos ? cePattern : cePattern.substr(sep + 1);
    if ((error = CheckComponent(pattern, true)) != 0)
        return std::nullopt;

    auto loc = Locate(root, dirPart, error);
    if (!loc)
        return std::nullopt;
    if (!loc->exists || !loc->isDirectory) {
        error = kErrorPathNotFound;
        return std::nullopt;
    }
    std::vector<DirEntry> entries;
    if (pattern.empty())
        return entries;

    const char* dirName = loc->name.empty() ? "." : loc->name.c_str();
    int listFd = openat(loc->dir.Get(), dirName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (listFd < 0) {
        error = errno == ELOOP ? kErrorAccessDenied : Win32Error(errno);
        return std::nullopt;
    }
    Fd dirFd(dup(listFd));  // for the per-entry statx calls
    DIR* d = fdopendir(listFd);
    if (!d || !dirFd) {
        if (d)
            closedir(d);
        else
            close(listFd);
        error = Win32Error(errno);
        return std::nullopt;
    }
    while (dirent* e = readdir(d)) {
        std::string hostName = e->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        DirEntry entry;
        entry.name = base::Utf8ToUtf16(hostName);
        if (!ValidCeName(entry.name) || !MatchPattern(pattern, entry.name))
            continue;
        int ignored;
        if (FillEntry(dirFd.Get(), hostName, &entry, ignored))  // skips links and devices
            entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        int c = base::CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    error = 0;
    return entries;
}

std::optional<DirEntry> StatLocation(const Location& where, int& error)
{
    DirEntry entry;
    entry.name = base::Utf8ToUtf16(where.name);
    if (!FillEntry(where.dir.Get(), where.name, &entry, error))
        return std::nullopt;
    return entry;
}

std::string ClientRoot()
{
    const char* root = std::getenv("PPC_FSROOT");
    return root ? root : "";
}

}  // namespace vfs
