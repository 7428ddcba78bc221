// The installer's command line.
#include "CommandLine.h"

#include "Text.h"

namespace wceload {

std::vector<std::u16string> Words(const WCHAR* line)
{
    std::vector<std::u16string> words;
    if (!line) return words;
    std::u16string word;
    bool inWord = false, quoted = false;
    for (const WCHAR* p = line; *p; ++p) {
        if (*p == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if ((*p == u' ' || *p == u'\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(*p);
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool ParseCommandLine(const WCHAR* line, Command* command, std::string* error)
{
    const std::vector<std::u16string> words = Words(line);
    std::u16string package, remove;
    bool uninstall = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::u16string& w = words[i];
        if (SameText(w, u"/noui") || SameText(w, u"/silent")) continue;
        if (SameText(w, u"/uninstall") || SameText(w, u"/remove")) {
            uninstall = true;
            continue;
        }
        if (!w.empty() && w[0] == u'/' && w.size() > 1 && w.find(u'\\') == std::u16string::npos &&
            w.find(u'/', 1) == std::u16string::npos) {
            *error = "unknown option " + Narrow(w) +
                     " (wceload.exe PACKAGE or wceload.exe /uninstall NAME)";
            return false;
        }
        if (!package.empty()) {
            *error = "one package at a time (wceload.exe PACKAGE or wceload.exe /uninstall NAME)";
            return false;
        }
        package = w;
    }
    if (package.empty()) {
        *error = "usage: wceload.exe PACKAGE or wceload.exe /uninstall NAME";
        return false;
    }
    command->package = package;
    command->uninstall = uninstall;
    return true;
}

}  // namespace wceload
