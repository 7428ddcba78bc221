// The file API of the client library, served inside the process on top of the device file
// system (vfs): every CE path is confined to the image root the server gave the process.
//
// Behaviour worth knowing:
//  - Share modes are accepted and not enforced (the host does not lock files).
//  - Attributes: FILE_ATTRIBUTE_READONLY is kept in the host's write permission bits and
//    enforced here (writing, truncating or deleting a read-only file gives ERROR_ACCESS_DENIED,
//    also when the host user could). Directories report FILE_ATTRIBUTE_DIRECTORY, other files
//    FILE_ATTRIBUTE_NORMAL; hidden, system and archive bits are accepted but not kept.
//  - Creation times come from the host's birth time where it has one, else the write time;
//    SetFileTime cannot change them.
//  - Handles are local to the process (0x40000000 + n) and kept in the table below.
#include "file.h"

#include "base/text.h"
#include "vfs/vfs.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace coredll {

namespace {

constexpr uint32_t kHandleBase = 0x40000000;
constexpr uint32_t kMaxHandleIndex = 0x0FFFFFFE;  // keeps values below 0x50000000, where key
                                                  // and process handles begin
constexpr size_t kLongestPathArg = 32768;         // anything longer is refused, not scanned on
constexpr uint64_t kEpochDifference = 116444736000000000ULL;  // 1601 to 1970 in 100 ns units

struct OpenFile {
    vfs::Fd fd;
    bool canRead = false;
    bool canWrite = false;
    bool deleteOnClose = false;
    std::string root;
    std::u16string cePath;

    ~OpenFile();
};

struct Search {
    std::vector<vfs::DirEntry> entries;
    size_t next = 0;
};

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uint32_t, std::shared_ptr<OpenFile>> files;
    std::unordered_map<uint32_t, std::shared_ptr<Search>> searches;
    uint32_t next = 1;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;  // never destroyed: handles outlive exit order
    return *table;
}

uint32_t HandleValue(HANDLE h)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    return v > kHandleBase && v <= kHandleBase + kMaxHandleIndex ? uint32_t(v) : 0;
}

// Call with the lock held.
uint32_t NewHandleValue(HandleTable& t)
{
    for (;;) {
        uint32_t value = kHandleBase + t.next;
        t.next = t.next == kMaxHandleIndex ? 1 : t.next + 1;
        if (!t.files.count(value) && !t.searches.count(value))
            return value;
    }
}

HANDLE AsHandle(uint32_t value) { return reinterpret_cast<HANDLE>(uintptr_t(value)); }

HANDLE AddFile(std::shared_ptr<OpenFile> file)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t value = NewHandleValue(t);
    t.files.emplace(value, std::move(file));
    return AsHandle(value);
}

HANDLE AddSearch(std::shared_ptr<Search> search)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t value = NewHandleValue(t);
    t.searches.emplace(value, std::move(search));
    return AsHandle(value);
}

// The open file behind h, kept alive while the caller uses it even if another thread closes
// the handle meanwhile. Sets ERROR_INVALID_HANDLE when h is not an open file.
std::shared_ptr<OpenFile> FileOf(HANDLE h)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.files.find(HandleValue(h));
    if (it == t.files.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

bool FailErrno() { return Fail(DWORD(vfs::Win32Error(errno))); }

// The open file behind h when it was opened for writing: the calls that change a file refuse
// a read-only handle alike. Sets the last error otherwise.
std::shared_ptr<OpenFile> WritableFileOf(HANDLE h)
{
    auto file = FileOf(h);
    if (file && !file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// A path argument as a view, without trusting it to be short.
bool PathArg(LPCWSTR path, std::u16string_view* out)
{
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    size_t n = 0;
    while (path[n]) {
        if (++n > kLongestPathArg)
            return Fail(ERROR_FILENAME_EXCED_RANGE);
    }
    *out = std::u16string_view(path, n);
    return true;
}

// The image location of a path argument; sets the last error on failure.
std::optional<vfs::Location> LocateArg(LPCWSTR path)
{
    std::u16string_view ce;
    if (!PathArg(path, &ce))
        return std::nullopt;
    int error = 0;
    auto loc = vfs::Locate(vfs::ClientRoot(), ce, error);
    if (!loc)
        SetLastError(DWORD(error));
    return loc;
}

// The location of a path argument that names an existing entry other than the root folder,
// for the calls that change or remove an entry (the root cannot be either); sets the last
// error otherwise.
std::optional<vfs::Location> LocateEntry(LPCWSTR path)
{
    auto loc = LocateArg(path);
    if (!loc)
        return std::nullopt;
    if (!loc->exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    if (loc->name.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return loc;
}

// The last component of a CE path as the caller spelled it.
std::string LastComponent(std::u16string_view path)
{
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/'))
        path.remove_suffix(1);
    size_t sep = path.find_last_of(u"\\/");
    return base::Utf16ToUtf8(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

FILETIME ToFileTime(int64_t ns)
{
    int64_t since1601 = ns / 100 + int64_t(kEpochDifference);
    uint64_t ticks = since1601 < 0 ? 0 : uint64_t(since1601);
    return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

timespec ToTimespec(const FILETIME& ft)
{
    uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    int64_t since1970 = int64_t(ticks) - int64_t(kEpochDifference);
    timespec ts;
    ts.tv_sec = since1970 / 10000000;
    ts.tv_nsec = (since1970 % 10000000) * 100;
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000;
        --ts.tv_sec;
    }
    return ts;
}

DWORD AttributesOf(bool isDirectory, bool readOnly)
{
    DWORD a = 0;
    if (isDirectory)
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (readOnly)
        a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

bool ReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// Opens an existing entry of a location without following links, for inspection.
vfs::Fd OpenEntry(const vfs::Location& loc, int flags)
{
    const char* name = loc.name.empty() ? "." : loc.name.c_str();
    return vfs::Fd(openat(loc.dir.Get(), name, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
}

bool DeleteLocated(const vfs::Location& loc)
{
    if (!loc.exists)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (loc.isDirectory || loc.name.empty())
        return Fail(ERROR_ACCESS_DENIED);
    struct stat st;
    if (fstatat(loc.dir.Get(), loc.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FailErrno();
    if (!S_ISREG(st.st_mode) || ReadOnlyMode(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlinkat(loc.dir.Get(), loc.name.c_str(), 0) != 0)
        return FailErrno();
    return true;
}

OpenFile::~OpenFile()
{
    if (!deleteOnClose)
        return;
    fd = vfs::Fd();
    int error;
    if (auto loc = vfs::Locate(root, cePath, error)) {
        DWORD saved = GetLastError();
        DeleteLocated(*loc);
        SetLastError(saved);
    }
}

void FillFindData(const vfs::DirEntry& e, WIN32_FIND_DATAW* data)
{
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = AttributesOf(e.isDirectory, e.readOnly);
    data->ftCreationTime = ToFileTime(e.createNs);
    data->ftLastAccessTime = ToFileTime(e.accessNs);
    data->ftLastWriteTime = ToFileTime(e.writeNs);
    data->nFileSizeHigh = DWORD(e.size >> 32);
    data->nFileSizeLow = DWORD(e.size);
    data->dwOID = 0;  // object store ids do not exist on this file system
    size_t n = std::min(e.name.size(), size_t(MAX_PATH - 1));
    for (size_t i = 0; i < n; ++i)
        data->cFileName[i] = e.name[i];
    data->cFileName[n] = 0;
}

// What ReadFile and WriteFile share: the count is 0 until bytes move, the handle must allow
// the direction, and the loop retries after signals and short transfers. step(fd, done) moves
// the bytes from offset done on and returns what read() or write() returned. A read that meets
// the end of the file succeeds with what it got; a write that moves nothing means a full disk.
// The count is reported on failure too.
template <class Step>
BOOL Transfer(HANDLE hFile, bool writing, const void* buffer, DWORD count, LPDWORD moved,
              Step step)
{
    if (moved)
        *moved = 0;
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!(writing ? file->canWrite : file->canRead))
        return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && count)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    while (done < count) {
        ssize_t n = step(file->fd.Get(), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && !writing)
            break;  // end of file: success with what was read
        if (n <= 0) {
            if (moved)
                *moved = done;
            return n < 0 ? FailErrno() : Fail(ERROR_DISK_FULL);
        }
        done += DWORD(n);
    }
    if (moved)
        *moved = done;
    return TRUE;
}

}  // namespace

bool CloseLocalFileHandle(HANDLE h)
{
    std::shared_ptr<OpenFile> file;
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.files.find(HandleValue(h));
        if (it == t.files.end())
            return false;
        file = std::move(it->second);
        t.files.erase(it);
    }
    return true;  // the descriptor closes when the last user lets go
}

}  // namespace coredll

using namespace coredll;

// ---- Handles on open files ---------------------------------------------------------------------

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    std::u16string_view path;
    if (!PathArg(lpFileName, &path))
        return INVALID_HANDLE_VALUE;
    bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL);
    bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    int flags = 0;
    bool truncate = false;
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags = O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags = O_CREAT; truncate = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags = O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        truncate = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Truncation happens after the read-only check below, so it needs a writable descriptor.
    bool writable = write || truncate;
    flags |= read && writable ? O_RDWR : writable ? O_WRONLY : O_RDONLY;
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // On CE a program is a file named .exe; the host runs only files marked executable, so a
    // new .exe (an installer unpacking one, a program copied in) is made so.
    if (path.size() > 4) {
        std::u16string_view tail = path.substr(path.size() - 4);
        if (tail[0] == u'.' && (tail[1] | 0x20) == u'e' && (tail[2] | 0x20) == u'x' &&
            (tail[3] | 0x20) == u'e')
            mode |= 0111;
    }

    auto file = std::make_shared<OpenFile>();
    file->root = vfs::ClientRoot();
    int error = 0;
    vfs::Resolved info;
    file->fd = vfs::Fd(vfs::OpenResolved(file->root, path, flags, mode, error, &info));
    if (!file->fd) {
        SetLastError(DWORD(error));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (fstat(file->fd.Get(), &st) != 0) {
        FailErrno();
        return INVALID_HANDLE_VALUE;
    }
    if (S_ISDIR(st.st_mode) || (info.exists && writable && ReadOnlyMode(st.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (truncate && info.exists && ftruncate(file->fd.Get(), 0) != 0) {
        FailErrno();
        return INVALID_HANDLE_VALUE;
    }
    file->canRead = read;
    file->canWrite = write;
    if (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) {
        file->deleteOnClose = true;
        file->cePath = std::u16string(path);
    }
    HANDLE h = AddFile(std::move(file));
    bool reportExisting = info.exists && (dwCreationDisposition == CREATE_ALWAYS ||
                                          dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped)
{
    auto* out = static_cast<uint8_t*>(lpBuffer);
    return Transfer(hFile, false, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead,
                    [&](int fd, DWORD done) {
                        return read(fd, out + done, nNumberOfBytesToRead - done);
                    });
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped)
{
    auto* in = static_cast<const uint8_t*>(lpBuffer);
    return Transfer(hFile, true, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                    [&](int fd, DWORD done) {
                        return write(fd, in + done, nNumberOfBytesToWrite - done);
                    });
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    int64_t distance = lpDistanceToMoveHigh
                           ? int64_t((uint64_t(uint32_t(*lpDistanceToMoveHigh)) << 32) |
                                     uint32_t(lDistanceToMove))
                           : int64_t(lDistanceToMove);
    int64_t base;
    switch (dwMoveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = lseek(file->fd.Get(), 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat st;
        base = fstat(file->fd.Get(), &st) == 0 ? int64_t(st.st_size) : -1;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        FailErrno();
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + distance;
    if (target < 0 || (!lpDistanceToMoveHigh && target > 0xFFFFFFFE)) {
        SetLastError(target < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file->fd.Get(), off_t(target), SEEK_SET) < 0) {
        FailErrno();
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = LONG(uint64_t(target) >> 32);
    SetLastError(ERROR_SUCCESS);  // a low part of 0xFFFFFFFF is then known to be no failure
    return DWORD(target);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    auto file = FileOf(hFile);
    if (!file)
        return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(file->fd.Get(), &st) != 0) {
        FailErrno();
        return INVALID_FILE_SIZE;
    }
    uint64_t size = uint64_t(st.st_size);
    if (lpFileSizeHigh)
        *lpFileSizeHigh = DWORD(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return DWORD(size);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
    auto file = WritableFileOf(hFile);
    if (!file)
        return FALSE;
    off_t at = lseek(file->fd.Get(), 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd.Get(), at) != 0)
        return FailErrno();
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
    auto file = WritableFileOf(hFile);
    if (!file)
        return FALSE;
    if (fsync(file->fd.Get()) != 0)
        return FailErrno();
    return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct statx sx;
    if (statx(file->fd.Get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return FailErrno();
    auto ns = [](const statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    if (lpCreationTime)
        *lpCreationTime = ToFileTime((sx.stx_mask & STATX_BTIME) ? ns(sx.stx_btime)
                                                                 : ns(sx.stx_mtime));
    if (lpLastAccessTime)
        *lpLastAccessTime = ToFileTime(ns(sx.stx_atime));
    if (lpLastWriteTime)
        *lpLastWriteTime = ToFileTime(ns(sx.stx_mtime));
    return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                        const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime)
{
    auto file = WritableFileOf(hFile);
    if (!file)
        return FALSE;
    timespec times[2];
    times[0] = lpLastAccessTime ? ToTimespec(*lpLastAccessTime) : timespec{0, UTIME_OMIT};
    times[1] = lpLastWriteTime ? ToTimespec(*lpLastWriteTime) : timespec{0, UTIME_OMIT};
    if (futimens(file->fd.Get(), times) != 0)
        return FailErrno();
    return TRUE;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION info)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!info)
        return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (fstat(file->fd.Get(), &st) != 0)
        return FailErrno();
    FILETIME created, accessed, written;
    GetFileTime(hFile, &created, &accessed, &written);
    *info = BY_HANDLE_FILE_INFORMATION{};
    info->dwFileAttributes = AttributesOf(S_ISDIR(st.st_mode), ReadOnlyMode(st.st_mode));
    info->ftCreationTime = created;
    info->ftLastAccessTime = accessed;
    info->ftLastWriteTime = written;
    info->dwVolumeSerialNumber = DWORD(st.st_dev);
    info->nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    info->nFileSizeLow = DWORD(st.st_size);
    info->nNumberOfLinks = DWORD(st.st_nlink);
    info->nFileIndexHigh = DWORD(uint64_t(st.st_ino) >> 32);
    info->nFileIndexLow = DWORD(st.st_ino);
    info->dwOID = 0;
    return TRUE;
}

// ---- Paths -------------------------------------------------------------------------------------

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName)
{
    auto loc = LocateArg(lpFileName);
    if (!loc)
        return INVALID_FILE_ATTRIBUTES;
    if (!loc->exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    int error = 0;
    auto entry = vfs::StatLocation(*loc, error);
    if (!entry) {
        SetLastError(DWORD(error));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(entry->isDirectory, entry->readOnly);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    if (dwFileAttributes == INVALID_FILE_ATTRIBUTES)
        return Fail(ERROR_INVALID_PARAMETER);
    auto loc = LocateEntry(lpFileName);
    if (!loc)
        return FALSE;
    // Change the entry the walk found, through an fd, so that nothing can redirect the change.
    vfs::Fd fd = OpenEntry(*loc, O_PATH);
    struct stat st;
    if (!fd || fstat(fd.Get(), &st) != 0)
        return FailErrno();
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    mode_t mode = st.st_mode & 07777;
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    std::string viaProc = "/proc/self/fd/" + std::to_string(fd.Get());
    if (chmod(viaProc.c_str(), mode) != 0)
        return FailErrno();
    return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName)
{
    auto loc = LocateArg(lpFileName);
    if (!loc)
        return FALSE;
    return DeleteLocated(*loc);
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    auto loc = LocateArg(lpPathName);
    if (!loc)
        return FALSE;
    if (loc->exists)
        return Fail(ERROR_ALREADY_EXISTS);
    if (mkdirat(loc->dir.Get(), loc->name.c_str(), 0777) != 0)
        return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailErrno();
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName)
{
    auto loc = LocateEntry(lpPathName);
    if (!loc)
        return FALSE;
    if (!loc->isDirectory)
        return Fail(ERROR_DIRECTORY);
    if (unlinkat(loc->dir.Get(), loc->name.c_str(), AT_REMOVEDIR) != 0)
        return errno == ENOTEMPTY || errno == EEXIST ? Fail(ERROR_DIR_NOT_EMPTY) : FailErrno();
    return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    auto from = LocateEntry(lpExistingFileName);
    if (!from)
        return FALSE;
    if (from->isDirectory)
        return Fail(ERROR_ACCESS_DENIED);
    vfs::Fd in = OpenEntry(*from, O_RDONLY);
    struct stat inSt;
    if (!in || fstat(in.Get(), &inSt) != 0)
        return FailErrno();
    if (!S_ISREG(inSt.st_mode))
        return Fail(ERROR_ACCESS_DENIED);

    auto to = LocateArg(lpNewFileName);
    if (!to)
        return FALSE;
    if (to->exists) {
        if (bFailIfExists)
            return Fail(ERROR_FILE_EXISTS);
        if (to->isDirectory || to->name.empty())
            return Fail(ERROR_ACCESS_DENIED);
        struct stat outSt;
        if (fstatat(to->dir.Get(), to->name.c_str(), &outSt, AT_SYMLINK_NOFOLLOW) != 0)
            return FailErrno();
        if (outSt.st_dev == inSt.st_dev && outSt.st_ino == inSt.st_ino)
            return Fail(ERROR_SHARING_VIOLATION);  // copying a file onto itself
        if (!S_ISREG(outSt.st_mode) || ReadOnlyMode(outSt.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
    }
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (!to->exists)
        flags |= O_EXCL;
    vfs::Fd out(openat(to->dir.Get(), to->name.c_str(), flags, 0600));
    if (!out)
        return errno == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailErrno();
    struct stat outSt;
    if (fstat(out.Get(), &outSt) != 0 || !S_ISREG(outSt.st_mode))
        return Fail(ERROR_ACCESS_DENIED);

    auto failCopy = [&](int err) {
        if (!to->exists)
            unlinkat(to->dir.Get(), to->name.c_str(), 0);  // no half copy left behind
        return Fail(DWORD(vfs::Win32Error(err)));
    };
    if (ftruncate(out.Get(), 0) != 0)
        return failCopy(errno);
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(in.Get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failCopy(errno);
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out.Get(), buf.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return failCopy(w < 0 ? errno : ENOSPC);
            done += w;
        }
    }
    // The copy keeps the source's attributes and last write time, as on Win32; the times are
    // read with statx, as every other file-time call reads them.
    struct statx sx;
    if (statx(in.Get(), "", AT_EMPTY_PATH, STATX_ATIME | STATX_MTIME, &sx) == 0) {
        timespec times[2] = {{sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec},
                             {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec}};
        futimens(out.Get(), times);
    }
    if (fchmod(out.Get(), inSt.st_mode & 07777) != 0)
        return failCopy(errno);
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    auto from = LocateEntry(lpExistingFileName);
    if (!from)
        return FALSE;
    auto to = LocateArg(lpNewFileName);
    if (!to)
        return FALSE;
    if (to->name.empty())
        return Fail(ERROR_ALREADY_EXISTS);
    std::string newName = to->name;
    if (to->exists) {
        // Only a change of case of the same entry may land on an existing name.
        struct stat a, b;
        if (fstatat(from->dir.Get(), from->name.c_str(), &a, AT_SYMLINK_NOFOLLOW) != 0 ||
            fstatat(to->dir.Get(), to->name.c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0)
            return FailErrno();
        if (a.st_dev != b.st_dev || a.st_ino != b.st_ino)
            return Fail(ERROR_ALREADY_EXISTS);
        newName = LastComponent(std::u16string_view(lpNewFileName));
        if (newName == from->name)
            return TRUE;
    }
    if (renameat2(from->dir.Get(), from->name.c_str(), to->dir.Get(), newName.c_str(),
                  RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        if (errno != EINVAL && errno != ENOSYS)
            return FailErrno();
        // A file system without RENAME_NOREPLACE: the existence check above has to do.
        if (renameat(from->dir.Get(), from->name.c_str(), to->dir.Get(), newName.c_str()) != 0)
            return FailErrno();
    }
    return TRUE;
}

// ---- Searching folders -------------------------------------------------------------------------

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    std::u16string_view pattern;
    if (!PathArg(lpFileName, &pattern))
        return INVALID_HANDLE_VALUE;
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int error = 0;
    auto entries = vfs::FindFiles(vfs::ClientRoot(), pattern, error);
    if (!entries) {
        SetLastError(DWORD(error));
        return INVALID_HANDLE_VALUE;
    }
    if (entries->empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<Search>();
    search->entries = std::move(*entries);
    FillFindData(search->entries[0], lpFindFileData);
    search->next = 1;
    return AddSearch(std::move(search));
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.searches.find(HandleValue(hFindFile));
    if (it == t.searches.end())
        return Fail(ERROR_INVALID_HANDLE);
    if (!lpFindFileData)
        return Fail(ERROR_INVALID_PARAMETER);
    Search& s = *it->second;
    if (s.next >= s.entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    FillFindData(s.entries[s.next++], lpFindFileData);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.searches.erase(HandleValue(hFindFile)) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

// ---- The volume --------------------------------------------------------------------------------

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    static const char16_t kTemp[] = u"\\Temp\\";
    const DWORD length = DWORD(std::size(kTemp) - 1);
    if (!lpBuffer || nBufferLength <= length)
        return length + 1;  // the size needed, terminator included
    for (DWORD i = 0; i <= length; ++i)
        lpBuffer[i] = kTemp[i];
    return length;
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                                PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
    vfs::Fd dir;
    if (lpDirectoryName) {
        auto loc = LocateArg(lpDirectoryName);
        if (!loc)
            return FALSE;
        if (!loc->exists || !loc->isDirectory)
            return Fail(ERROR_PATH_NOT_FOUND);
        dir = loc->name.empty() ? std::move(loc->dir) : OpenEntry(*loc, O_RDONLY | O_DIRECTORY);
    } else {
        int error = 0;
        auto loc = vfs::Locate(vfs::ClientRoot(), u"\\", error);
        if (!loc)
            return Fail(DWORD(error));
        dir = std::move(loc->dir);
    }
    struct statvfs sv;
    if (!dir || fstatvfs(dir.Get(), &sv) != 0)
        return FailErrno();
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = uint64_t(sv.f_bavail) * sv.f_frsize;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = uint64_t(sv.f_blocks) * sv.f_frsize;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = uint64_t(sv.f_bfree) * sv.f_frsize;
    return TRUE;
}
