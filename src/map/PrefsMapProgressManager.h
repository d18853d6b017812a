#pragma once
// interface stable
// Where the map keeps the stars of each level: the preference store, under
// "Level.007.StarsCount" (the level number with at least three digits).
#include <string>

namespace Quillet::Scripts::Map {

class IMapProgressManager {
 public:
  virtual ~IMapProgressManager() = default;
  virtual int LoadLevelStarsCount(int level) = 0;
  virtual void SaveLevelStarsCount(int level, int starsCount) = 0;
  virtual void ClearLevelProgress(int level) = 0;
};

class PrefsMapProgressManager : public IMapProgressManager {
 public:
  static std::string GetLevelKey(int number);
  // Stored stars, 0 when none.
  int LoadLevelStarsCount(int level) override;
  // Writes the value (every write of the store is durable; no extra save).
  void SaveLevelStarsCount(int level, int starsCount) override;
  void ClearLevelProgress(int level) override;
};

}  // namespace Quillet::Scripts::Map
