// The device programs' command lines on arbitrary text (UTF-16, up to the first NUL, as a
// program gets it): every parser must take it or refuse it, never read past its end, and what it
// makes of the line must hold together.
#include "common/CommandLine.h"
#include "ctlpnl/Argument.h"
#include "fexplore/Argument.h"
#include "notes/Argument.h"
#include "peghelp/HtmlDocument.h"
#include "poutlook/Argument.h"
#include "wceload/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

bool HasDotDotPart(const std::u16string& path)
{
    for (size_t start = 0; start <= path.size();) {
        size_t end = std::min(path.find(u'\\', start), path.size());
        if (path.compare(start, end - start, u"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string line;
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (!c) break;
        line += c;
    }
    const WCHAR* text = line.c_str();

    // Forms and Memo: "[-select START END] TEXT", TEXT the rest of the line.
    programs::TextCommandLine t = programs::ParseTextCommandLine(text);
    if (t.text.size() > line.size() || line.compare(line.size() - t.text.size(), t.text.size(), t.text))
        std::abort();
    if (t.select && (t.selStart > 999999999 || t.selEnd > 999999999)) std::abort();

    notes::Options options = notes::ParseOptions(text);
    if (options.closeExitCode < -999999999 || options.closeExitCode > 999999999) std::abort();

    ctlpnl::IsRunningProgramsApplet(text);

    std::u16string folder = fexplore::Normalize(text);
    if (folder.empty() || folder[0] != u'\\' || folder.find(u"\\\\") != std::u16string::npos ||
        folder.find(u'/') != std::u16string::npos || (folder.size() > 1 && folder.back() == u'\\'))
        std::abort();

    poutlook::View view = poutlook::ViewFromArgument(text, line.size());
    if (view < poutlook::kContacts || view >= poutlook::kViewCount) std::abort();

    // The help viewer's file#anchor: a relative name stays in the help folder.
    peghelp::HelpTarget target = peghelp::SplitTarget(line);
    std::u16string file = peghelp::ResolveFile(target.file, u"\\Windows");
    if (!file.empty() && target.file[0] != u'\\' &&
        (file.rfind(u"\\Windows\\", 0) != 0 || HasDotDotPart(file)))
        std::abort();

    wceload::Command command;
    std::string error;
    if (wceload::ParseCommandLine(text, &command, &error) ? command.package.empty() : error.empty())
        std::abort();
    return 0;
}
