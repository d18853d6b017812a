// Language files: any bytes at all.
#include "FuzzSupport.h"

#include "localisation/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  // The raw bytes skip the JSON step, so broken input reaches the language parser's own handling
  // directly.
  auto table = Quillet::Scripts::Localization::ParseLanguageFile(fuzz::Text(data, size));
  for (const auto& p : table.problems) (void)p;
  return 0;
}
