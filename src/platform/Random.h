#pragma once
// Seeded randomness with the engine's semantics: integer ranges exclude the upper bound,
// float ranges include both. All game randomness goes through this one generator so a
// seed and the same input replay the same game.
#include "platform/Math.h"

#include <cstdint>

namespace platform {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // [min, max) for integers; min when max <= min.
  int Range(int min, int max);
  // [min, max] for floats.
  float Range(float min, float max);
  float value();                       // [0, 1]
  Vector2 insideUnitCircle();
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
 private:
  uint64_t s_[4];
};

namespace Random {
RandomGenerator& Generator();
// Choices that only change what is seen or heard (which clip of a group sounds, which
// praise word shows) draw from this one, so a run with sounds and screens plays the same
// boards as a headless run of the same seed and moves. Seeded with the game's generator.
RandomGenerator& Cosmetic();
inline void InitState(uint64_t seed) {
  Generator().Seed(seed);
  Cosmetic().Seed(seed ^ 0x9e3779b97f4a7c15ull);
}
inline int Range(int min, int max) { return Generator().Range(min, max); }
inline float Range(float min, float max) { return Generator().Range(min, max); }
inline float value() { return Generator().value(); }
inline Vector2 insideUnitCircle() { return Generator().insideUnitCircle(); }
inline Vector3 insideUnitSphere() { return Generator().insideUnitSphere(); }
inline Vector3 onUnitSphere() { return Generator().onUnitSphere(); }
}  // namespace Random

}  // namespace platform
