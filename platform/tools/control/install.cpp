// `ppc install` and `ppc uninstall`: a cabinet (or a package folder) of the host copied into the
// device and handed to the device's installer, whose log (\Temp\wceload.log) says how it went.
#include "control.h"

#include "base/text.h"
#include "vfs/vfs.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace control {

namespace {

constexpr char16_t kInstaller[] = u"\\Windows\\wceload.exe";
constexpr char16_t kLog[] = u"\\Temp\\wceload.log";
// Ten minutes of device time. The limit on a device clock that stands still remains waitExit's
// default, 20 s of wall time.
constexpr uint32_t kInstallerDeviceMs = 600000;

// Accepts a single path component that can also stand between quotes on the installer's command
// line. The limit of 200 counts UTF-8 bytes, not characters, and a name of dots alone, such as
// "..", is refused.
bool ValidDeviceName(const std::string& name)
{
    if (name.empty() || name.size() > 200 || name.find_first_not_of('.') == std::string::npos)
        return false;
    // The bytes are taken as unsigned so that those of a multi-byte character (0x80 and up) are
    // not mistaken for control characters; the strict decoding below judges them.
    for (unsigned char c : name)
        if (c < 0x20 || std::string_view("\\/<>:\"|?*").find(char(c)) != std::string_view::npos)
            return false;
    return base::DecodeUtf8Strict(name).has_value();
}

// The host path of a CE path in the device, if it lies inside the device.
std::optional<vfs::Resolved> Where(const std::string& root, const std::u16string& cePath,
                                   std::string* why)
{
    // A path whose last part does not exist can still resolve, so callers look at exists too; why
    // is set only on failure.
    int error = 0;
    auto r = vfs::Resolve(root, cePath, error);
    if (!r)
        *why = base::Utf16ToUtf8(cePath) + " cannot be reached in the device (error " +
               std::to_string(error) + ")";
    return r;
}

// A file that cannot be opened gives no lines, the same as an empty one.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// Runs wceload.exe with args and turns its exit code and log into a Result. The messages are
// handed over on success and on failure of the installer, but stay untouched when it could not be
// started or did not end in time.
Result Device::runInstaller(const std::u16string& args, std::vector<std::string>* messages)
{
    std::string why;
    auto log = Where(info_.fsRoot, kLog, &why);
    if (!log) return Result::Fail(why);
    std::error_code ec;
    if (log->exists) fs::remove(log->hostPath, ec);  // no stale message from an earlier run

    uint32_t pid = 0, code = 0;
    if (Result r = run(kInstaller, args, &pid); !r.ok) return r;
    if (Result r = waitExit(pid, &code, kInstallerDeviceMs); !r.ok) return r;

    // The first lookup describes the file system before the run, so the log is looked up again. A
    // missing log is no failure by itself.
    log = Where(info_.fsRoot, kLog, &why);
    std::vector<std::string> lines;
    if (log && log->exists && !log->isDirectory) lines = ReadLines(log->hostPath);
    if (messages) *messages = lines;
    // The exit code alone decides: error lines in the log do not fail a run that ended with 0.
    if (code == 0) return {};
    std::string errors;
    for (const auto& line : lines) {
        // The prefix is 7 characters long, so "error: disk full" is reported as "disk full".
        // Several such lines are joined by newlines.
        if (line.rfind("error: ", 0) != 0) continue;
        if (!errors.empty()) errors += "\n";
        errors += line.substr(7);
    }
    if (errors.empty()) errors = "the installer failed (exit code " + std::to_string(code) + ")";
    return Result::Fail(errors);
}

// A plain file goes to installCabinet; a folder is checked completely, copied into \Temp,
// installed from there and removed again. The checks come before the first change to the device,
// so a refused package leaves it as it was.
Result Device::install(const std::string& hostPackage, std::vector<std::string>* messages)
{
    fs::path package = fs::path(hostPackage).lexically_normal();
    // A trailing slash leaves the file name empty: "pkg/" becomes "pkg" here, and the name is
    // needed below for the copy.
    if (package.filename().empty()) package = package.parent_path();
    std::error_code ec;
    // symlink_status does not follow a link, so the package itself may be one, while links among
    // its entries are refused further down.
    auto st = fs::symlink_status(package, ec);
    if (fs::is_symlink(st)) st = fs::status(package, ec);  // a link named on the command line
    if (fs::is_regular_file(st)) return installCabinet(package.string(), messages);
    if (!fs::is_directory(st))
        return Result::Fail(hostPackage + " is neither a cabinet (.cab) nor a package folder");
    if (!fs::is_regular_file(package / "manifest.txt", ec))
        return Result::Fail(hostPackage + " is not a package: it has no manifest.txt");
    std::string name = package.filename().string();
    if (!ValidDeviceName(name))
        return Result::Fail("the package folder's name '" + name +
                            "' cannot be a device file name");

    // Only the package's plain files go in; a link could bring in any file of the host.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(package, ec)) {
        auto st = entry.symlink_status(ec);
        std::string file = entry.path().filename().string();
        if (fs::is_symlink(st))
            return Result::Fail(entry.path().string() + " is a link; a package holds plain files");
        if (fs::is_directory(st)) continue;  // sources are plain names: folders are never used
        if (!fs::is_regular_file(st))
            return Result::Fail(entry.path().string() + " is not a plain file");
        if (!ValidDeviceName(file))
            return Result::Fail("'" + file + "' cannot be a device file name");
        files.push_back(entry.path());
    }
    // When the folder cannot be opened the loop simply does not run, and ec is what tells.
    if (ec) return Result::Fail("cannot read " + hostPackage + ": " + ec.message());

    std::string why;
    auto temp = Where(info_.fsRoot, u"\\Temp", &why);
    if (!temp) return Result::Fail(why);
    if (!temp->exists) {
        fs::create_directory(temp->hostPath, ec);
        // The earlier result still says that \Temp does not exist, so it is resolved again. If the
        // folder could not be made, the isDirectory check below fails.
        temp = Where(info_.fsRoot, u"\\Temp", &why);
        if (!temp) return Result::Fail(why);
    }
    if (!temp->isDirectory) return Result::Fail("the device's \\Temp is not a folder");
    std::u16string cePackage = u"\\Temp\\" + base::Utf8ToUtf16(name);
    auto target = Where(info_.fsRoot, cePackage, &why);
    if (!target) return Result::Fail(why);
    if (target->exists) fs::remove_all(target->hostPath, ec);  // an earlier copy, of any case
    std::string copy = temp->hostPath + "/" + name;
    // create_directory also returns false, without an error, when the folder is already there, as
    // when the earlier copy could not be removed. The message then names the path instead.
    if (!fs::create_directory(copy, ec))
        return Result::Fail("cannot copy the package into the device: " +
                            (ec ? ec.message() : copy));
    for (const auto& file : files) {
        fs::path to = fs::path(copy) / file.filename();
        if (!fs::copy_file(file, to, fs::copy_options::overwrite_existing, ec)) {
            // A copy that stopped half way is taken out again, so no partial package stays in
            // \Temp.
            fs::remove_all(copy, ec);
            return Result::Fail("cannot copy " + file.string() +
                                " into the device: " + ec.message());
        }
        // copy_file carries the source's permissions over, so a read-only source would give a
        // read-only copy; the owner's read and write bits are added to prevent that.
        fs::permissions(
            to, fs::status(file, ec).permissions() | fs::perms::owner_read | fs::perms::owner_write,
            ec);
    }

    // The installer gets the device's path, not the host's. The quotes keep a name with spaces in
    // one argument, and ValidDeviceName has ruled out quotes inside it.
    Result r = runInstaller(u"\"" + cePackage + u"\"", messages);
    // The copy goes whether or not the installer succeeded, and a failure to remove it does not
    // change the result.
    fs::remove_all(copy, ec);
    return r;
}

// The one-file counterpart of the folder path in install, which has already checked that
// hostCabinet is a regular file. The extension is not checked here.
Result Device::installCabinet(const std::string& hostCabinet, std::vector<std::string>* messages)
{
    std::string name = fs::path(hostCabinet).filename().string();
    if (!ValidDeviceName(name))
        return Result::Fail("the cabinet's name '" + name + "' cannot be a device file name");
    std::string why;
    auto temp = Where(info_.fsRoot, u"\\Temp", &why);
    if (!temp) return Result::Fail(why);
    std::error_code ec;
    if (!temp->exists) {
        fs::create_directory(temp->hostPath, ec);
        temp = Where(info_.fsRoot, u"\\Temp", &why);
        if (!temp) return Result::Fail(why);
    }
    if (!temp->isDirectory) return Result::Fail("the device's \\Temp is not a folder");
    std::u16string ceCabinet = u"\\Temp\\" + base::Utf8ToUtf16(name);
    auto target = Where(info_.fsRoot, ceCabinet, &why);
    if (!target) return Result::Fail(why);
    if (target->exists) fs::remove_all(target->hostPath, ec);  // an earlier copy, of any case
    std::string copy = temp->hostPath + "/" + name;
    if (!fs::copy_file(hostCabinet, copy, fs::copy_options::overwrite_existing, ec))
        return Result::Fail("cannot copy " + hostCabinet + " into the device: " + ec.message());
    // The copy gets exactly these two bits, whatever the source had.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, ec);

    Result r = runInstaller(u"\"" + ceCabinet + u"\"", messages);
    fs::remove(copy, ec);
    return r;
}

// Nothing is copied for a removal: the installer gets the name itself, which is checked because it
// is placed between quotes. A refused name returns before messages is touched.
Result Device::uninstall(const std::string& name, std::vector<std::string>* messages)
{
    if (!ValidDeviceName(name)) return Result::Fail("'" + name + "' is not a package name");
    return runInstaller(u"/uninstall \"" + base::Utf8ToUtf16(name) + u"\"", messages);
}

}  // namespace control
