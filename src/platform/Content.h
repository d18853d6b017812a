#pragma once
// Problems found in authored content, with the file, the field and the reason.
#include <string>
#include <vector>

namespace platform {

struct ContentError {
  std::string file;    // resource path or file name
  std::string field;   // JSON path of the field, e.g. "fields[0].levelSquares[12].block"
  std::string reason;
  std::string ToString() const;
};

class ContentErrors {
 public:
  // Records the problem and logs it as an error line.
  void Add(std::string file, std::string field, std::string reason);
  bool empty() const { return errors_.empty(); }
  size_t size() const { return errors_.size(); }
  const std::vector<ContentError>& all() const { return errors_; }
  void Append(const ContentErrors& o) { errors_.insert(errors_.end(), o.errors_.begin(), o.errors_.end()); }
  void SetQuiet(bool q) { quiet_ = q; }
 private:
  std::vector<ContentError> errors_;
  bool quiet_ = false;
};

}  // namespace platform
