// A cabinet's _setup.xml: the provisioning document (wap-provisioningdoc) that says what to
// install where, read with libxml2 into the same Manifest the package folder's manifest.txt
// gives. docs/package-format.md lists the characteristics and parms that are understood; any
// other is refused rather than skipped, so that nothing a package asks for is silently left out.
#pragma once

#include "Manifest.h"

#include <string>
#include <string_view>
#include <vector>

namespace wceload {

constexpr char kSetupXmlName[] = "_setup.xml";

// Parses the document. Sources (Extract's Source, SetupDLL) are names of files of the cabinet.
// On failure errors holds one "line N: ..." message per problem (or one for the whole document).
bool ParseSetupXml(std::string_view bytes, Manifest* manifest, std::vector<std::string>* errors);

// Replaces the CE strings (%CE1% \Program Files, %CE2% \Windows, ...) and, when installDir is
// not empty, %InstallDir%; any other %WORD% is refused.
bool TranslateInstallStrings(std::u16string_view text, const std::u16string& installDir,
                             std::u16string* out, std::string* why);

}  // namespace wceload
