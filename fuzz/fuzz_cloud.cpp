// Cloud records read back from the saved game: any bytes at all.
#include "FuzzSupport.h"

#include "online/CloudPrefsManager.h"
#include "platform/PlayerPrefs.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  using namespace Quillet::Scripts::Online;
  const std::string_view text = fuzz::Text(data, size);
  std::string why;
  auto record = ParseCloudRecord(text, &why);
  if (!record) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  // What is accepted is exactly a record as the game writes it.
  std::string again;
  for (int v : record->values) again += std::to_string(v) + "|";
  again += std::to_string(record->levels.size()) + "|";
  for (const auto& [stars, score] : record->levels) again += std::to_string(stars) + "|" + std::to_string(score) + "|";
  if (again != text) __builtin_trap();
  // And it is stored whole.
  platform::PlayerPrefs::OpenInMemory();
  if (!ApplyCloudRecord(*record, 3)) __builtin_trap();
  if (platform::PlayerPrefs::GetInt("OpenLevel", -1) != int(record->levels.size())) __builtin_trap();
  return 0;
}
