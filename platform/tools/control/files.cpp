// `ppc push`, `pull`, `ls` and `rm`: the device's files from the host, through the same mapping
// of CE paths the device's programs use (platform/vfs), so that no path, "..", link or drive
// name reaches outside the device's file system.
#include "control.h"

#include "base/text.h"
#include "vfs/vfs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace control {

namespace {

// An error without a case of its own keeps its number, so error 5000 reads "error 5000".
std::string ErrorName(int error)
{
    switch (error) {
    case vfs::kErrorFileNotFound: return "no such file";
    case vfs::kErrorPathNotFound: return "no such folder";
    case vfs::kErrorAccessDenied: return "access denied (a link, or not a plain file)";
    case vfs::kErrorInvalidName: return "not a device path (.., a drive, a network path or a "
                                        "character a device name cannot have)";
    case vfs::kErrorFilenameTooLong: return "the path is too long";
    }
    return "error " + std::to_string(error);
}

// The error must be one of the vfs codes, not an errno; failures of plain system calls go through
// strerror instead.
Result PathFailure(const std::u16string& cePath, int error)
{
    return Result::Fail(base::Utf16ToUtf8(cePath) + ": " + ErrorName(error));
}

// A separator already there, of either kind, is not doubled: "\" and "*" give "\*", while "\Temp"
// and "a.txt" give "\Temp\a.txt".
std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) return folder + name;
    return folder + u"\\" + name;
}

bool IsExe(const std::u16string& path)
{
    if (path.size() < 4) return false;
    std::u16string tail = path.substr(path.size() - 4);
    // Setting bit 0x20 turns ASCII capitals into small letters and leaves the dot (0x2E) as it is,
    // so "A.EXE" matches too.
    for (char16_t& c : tail) c = char16_t(c | 0x20);
    return tail == u".exe";
}

// The CE path must start at the root: the device has no current folder.
bool Absolute(const std::u16string& cePath)
{
    // The test for an empty path comes first, because the first character is read after it.
    return !cePath.empty() && (cePath[0] == u'\\' || cePath[0] == u'/');
}

}  // namespace

// Puts the file's bytes at cePath, replacing a file already there. The host file is checked before
// the target is opened, since opening it with O_TRUNC empties it.
Result Device::push(const std::string& hostFile, const std::u16string& cePath)
{
    if (!Absolute(cePath)) return Result::Fail(base::Utf16ToUtf8(cePath) + ": not a device path");
    std::ifstream in(hostFile, std::ios::binary);
    struct stat st;
    // Opening a folder as a stream can succeed on Linux, so the file type is checked as well.
    if (!in || stat(hostFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Result::Fail(hostFile + ": not a file of the host that can be read");
    int error = 0;
    std::u16string target = cePath;
    auto where = vfs::Resolve(info_.fsRoot, target, error);
    if (!where) return PathFailure(target, error);
    // Pushing tools/app.exe to the existing folder \Windows writes \Windows\app.exe. The new
    // target is resolved again when it is opened below.
    if (where->isDirectory) {
        std::string name = std::filesystem::path(hostFile).filename().string();
        target = Join(cePath, base::Utf8ToUtf16(name));
    }
    // A program is a file named .exe on the device; the host runs it only when marked so.
    mode_t mode = IsExe(target) ? 0777 : 0666;
    vfs::Resolved info;
    vfs::Fd fd(vfs::OpenResolved(info_.fsRoot, target, O_WRONLY | O_CREAT | O_TRUNC, mode, error,
                                 &info));
    if (!fd) return PathFailure(target, error);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // write may take fewer bytes than it was given, so the loop goes on from what is done. An
    // empty file skips the loop and leaves an empty file on the device.
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal came before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            return Result::Fail(base::Utf16ToUtf8(target) + ": " + strerror(errno));
        }
        done += size_t(n);
    }
    return {};
}

// The device file is opened and checked before the host file is, so a bad cePath leaves an
// existing host file untouched.
Result Device::pull(const std::u16string& cePath, const std::string& hostFile)
{
    if (!Absolute(cePath)) return Result::Fail(base::Utf16ToUtf8(cePath) + ": not a device path");
    int error = 0;
    vfs::Resolved info;
    vfs::Fd fd(vfs::OpenResolved(info_.fsRoot, cePath, O_RDONLY, 0, error, &info));
    if (!fd) return PathFailure(cePath, error);
    struct stat st;
    // The check is made on the open descriptor, so it holds for the very file that is read below.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Result::Fail(base::Utf16ToUtf8(cePath) + ": a folder, not a file");
    std::string to = hostFile;
    std::error_code ec;
    // The name comes from the resolved host path, not from the way cePath was typed.
    if (std::filesystem::is_directory(to, ec))
        to = (std::filesystem::path(to) / std::filesystem::path(info.hostPath).filename()).string();
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return Result::Fail("cannot write " + to);
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Result::Fail(base::Utf16ToUtf8(cePath) + ": " + strerror(errno));
        if (n == 0) break;
        out.write(buffer, n);
    }
    // Closing flushes what is still buffered, so a full disk may show only here. A failed write in
    // the loop also leaves the stream in a failed state, which the next check catches.
    out.close();
    if (!out) return Result::Fail("cannot write " + to);
    return {};
}

// The caller's old entries go first, even when the call then fails. A path that names a file gives
// one entry, for the file itself.
Result Device::list(const std::u16string& cePath, std::vector<FileEntry>* entries)
{
    entries->clear();
    if (!Absolute(cePath)) return Result::Fail(base::Utf16ToUtf8(cePath) + ": not a device path");
    int error = 0;
    auto where = vfs::Locate(info_.fsRoot, cePath, error);
    if (!where) return PathFailure(cePath, error);
    if (!where->exists) return PathFailure(cePath, vfs::kErrorFileNotFound);
    if (!where->isDirectory) {
        auto entry = vfs::StatLocation(*where, error);
        if (!entry) return PathFailure(cePath, error);
        entries->push_back({entry->name, false, entry->readOnly, entry->size, entry->writeNs});
        return {};
    }
    // Join keeps the root right: "\" is searched as "\*", not "\\*".
    auto found = vfs::FindFiles(info_.fsRoot, Join(cePath, u"*"), error);
    if (!found) return PathFailure(cePath, error);
    for (const auto& e : *found)
        entries->push_back({e.name, e.isDirectory, e.readOnly, e.size, e.writeNs});
    return {};
}

Result Device::remove(const std::u16string& cePath)
{
    if (!Absolute(cePath)) return Result::Fail(base::Utf16ToUtf8(cePath) + ": not a device path");
    int error = 0;
    auto where = vfs::Locate(info_.fsRoot, cePath, error);
    if (!where) return PathFailure(cePath, error);
    if (!where->exists) return PathFailure(cePath, vfs::kErrorFileNotFound);
    // An empty name means that the path led to the root itself, which has no parent folder here to
    // unlink it from.
    if (where->name.empty()) return Result::Fail("the root folder cannot be removed");
    // The name is removed relative to the folder descriptor that Locate gave, so the path is not
    // walked a second time. AT_REMOVEDIR makes unlinkat act as rmdir, which refuses a folder with
    // entries; systems may report that as ENOTEMPTY or as EEXIST.
    if (unlinkat(where->dir.Get(), where->name.c_str(), where->isDirectory ? AT_REMOVEDIR : 0) != 0)
        return Result::Fail(base::Utf16ToUtf8(cePath) + ": " +
                            (errno == ENOTEMPTY || errno == EEXIST ? "the folder is not empty"
                                                                   : strerror(errno)));
    return {};
}

}  // namespace control
