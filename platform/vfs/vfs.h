// The device file system: CE paths ("\Windows\StartUp\x.lnk") mapped into a folder of the host
// (the image root), case-insensitively, and never outside it.
//
// Mapping: '\' and '/' both separate components, repeated separators collapse, a path without a
// leading separator is relative to the root (CE has no current directory), "." components are
// dropped. Each component is matched exactly if the host has that name, else by a
// case-insensitive scan of the directory (host names are UTF-8; when several host names match,
// the bytewise smallest wins). All components but the last must exist and be directories.
//
// Refused, so that no path reaches outside the root:
//  - ERROR_INVALID_NAME (123): ".." or any other all-dot component, a leading double separator
//    (network and device paths such as "\\server\share", "\\?\C:\"), NUL or other control
//    characters, and the characters <>:"|?* (so drive letters "C:\" too);
//  - ERROR_FILENAME_EXCED_RANGE (206): a path of MAX_PATH (260) units or more, a component over
//    255 units or over the host's name limit;
//  - ERROR_ACCESS_DENIED (5): a symbolic link anywhere on the path (links are never followed,
//    wherever they point), and devices, FIFOs and sockets.
// A path such as "/etc/passwd" is simply \etc\passwd inside the image.
//
// The walk opens each directory relative to the previous one with O_NOFOLLOW, so a directory
// swapped for a link during the walk is refused rather than followed. Operations that change
// the file system should work on the returned directory fd (Locate, OpenResolved) rather than
// on the host path string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace vfs {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidName = 123;
constexpr int kErrorFilenameTooLong = 206;
constexpr size_t kMaxPath = 260;          // in UTF-16 units, including the terminator
constexpr size_t kMaxComponent = 255;     // in UTF-16 units

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int Get() const { return m_fd; }
    int Release();
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

struct Resolved {
    std::string hostPath;
    bool exists = false;
    bool isDirectory = false;
};

// Where a CE path lands: the directory holding its last component, opened by the walk, and the
// host name of that component (the existing entry's name, else the name as given in UTF-8).
// For the root itself, dir is the root and name is empty.
struct Location {
    Fd dir;
    std::string name;
    std::string hostPath;
    bool exists = false;
    bool isDirectory = false;
};

std::optional<Location> Locate(const std::string& root, std::u16string_view cePath, int& error);
std::optional<Resolved> Resolve(const std::string& root, std::u16string_view cePath, int& error);

// Opens the entry a CE path names, relative to the walked directory, with the given open(2)
// flags (O_NOFOLLOW and O_CLOEXEC are always added). An existing entry of another case is
// opened under its own name; otherwise the name is created as given (with O_CREAT). Returns the
// fd or -1 with error set.
int OpenResolved(const std::string& root, std::u16string_view cePath, int flags, mode_t mode,
                 int& error, Resolved* info = nullptr);

// The CE path of a host path inside the root ("\Program Files\x.exe"), "\" for the root itself,
// "" for anything outside. Symbolic links in the root are taken into account.
std::u16string ToCePath(const std::string& root, const std::string& hostPath);

struct DirEntry {
    std::u16string name;  // the CE name
    bool isDirectory = false;
    bool readOnly = false;  // no owner write permission on the host
    uint64_t size = 0;
    int64_t createNs = 0, accessNs = 0, writeNs = 0;  // since 1970-01-01 UTC
};

// Case-insensitive CE wildcard matching: '*' any run, '?' one unit; a pattern ending in ".*"
// also matches names without a dot ("*.*" matches everything).
bool MatchPattern(std::u16string_view pattern, std::u16string_view name);

// Lists the entries of the directory named by everything before the last separator of cePattern
// that match the last component (FindFirstFileW semantics). Links, devices and host names that
// are not valid CE names are left out. Sorted case-insensitively. An empty result is not an
// error here (FindFirstFileW turns it into ERROR_FILE_NOT_FOUND).
std::optional<std::vector<DirEntry>> FindFiles(const std::string& root,
                                               std::u16string_view cePattern, int& error);

// The metadata of one entry, by its location.
std::optional<DirEntry> StatLocation(const Location& where, int& error);

// The Win32 error for a host errno from a file operation.
int Win32Error(int err);

// The image root of a device process: PPC_FSROOT, set by the server when it starts a program;
// empty if unset.
std::string ClientRoot();

}  // namespace vfs
