#pragma once
// The language files: content/Localization/<Language>.txt, one text per line as
//   12: Level complete
// The id is a decimal number; the text is the part between the first and the second ":",
// with the white space around it removed, so a text cannot contain ":". Empty lines are
// dropped.
//
// What a damaged file does (the game keeps running on whatever lines are good):
//  - a byte-order mark at the start is dropped, and so is every "\r" (CRLF line ends);
//  - bytes that are not UTF-8 become U+FFFD; reported once per file, at the first such line;
//  - a line without ":" is skipped; reported with its line number;
//  - a line whose id is not a decimal number is skipped; reported;
//  - a repeated id keeps the text of its first line; the repeat is reported;
//  - a text that contains ":" keeps the part before it (the format's rule); reported, as
//    the rest of the text is lost.
// Line numbers count every line of the file from 1, empty ones included.
#include "localisation/SystemLanguage.h"
#include "platform/Content.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Localization {

struct LanguageFileProblem {
  int line = 0;
  std::string reason;
};

struct LanguageTable {
  std::map<int, std::string> texts;
  std::vector<LanguageFileProblem> problems;
};

// Never fails: a file that is all faults gives an empty table and its problems.
LanguageTable ParseLanguageFile(std::string_view text);

// "Localization/" + the language's name, the resource path of its file (without ".txt").
std::string LanguageResourcePath(SystemLanguage language);

// The content check of the language files under Localization/ (nothing to check when
// there are none): every problem of every file as (file, "line N", reason); a file whose
// name is no language; a missing English file, the fallback of every other language; and
// every text id the target catalogue names that English lacks.
void CheckLanguageFiles(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::Localization
