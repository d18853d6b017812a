/*
 * Builds the one-line text of a content problem, leaving out an empty field, and logs each added
 * problem unless the list is quiet.
 */
#include "platform/Content.h"

#include "platform/Log.h"

namespace platform {

std::string ContentError::ToString() const {
  std::string s = file;
  if (!field.empty()) s += ": " + field;
  return s + ": " + reason;
}

void ContentErrors::Add(std::string file, std::string field, std::string reason) {
  errors_.push_back({std::move(file), std::move(field), std::move(reason)});
  if (!quiet_) Log::Error("{}", errors_.back().ToString());
}

}  // namespace platform
