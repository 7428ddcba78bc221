// Installing a package and removing an installed one.
#pragma once

#include <string>
#include <vector>

namespace wceload {

// The installer's exit codes.
enum ExitCode : int {
    kDone = 0,
    kRefused = 1,       // bad command line, manifest, package or record: nothing was changed
    kNotInstalled = 2,  // removal of a package that is not installed
    kCancelled = 3,     // the setup library cancelled (or undid) it: nothing is left of it
    kIncomplete = 4,    // some items could not be made or removed; see the messages
};

// What the installer has to say, in the order it said it. Errors are the lines that explain a
// non-zero exit code.
class Log {
public:
    void info(const std::string& line) { lines_.push_back(line); }
    void error(const std::string& line) { lines_.push_back("error: " + line); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// packagePath is the device path of a cabinet (.cab with _setup.xml) or of a package folder
// (holding manifest.txt).
int Install(const std::u16string& packagePath, Log& log);
int Uninstall(const std::u16string& packageName, Log& log);

}  // namespace wceload
