/*
 * Turns a seed into a repeatable stream of 32-bit draws and shapes them into ranges and random
 * points. All shaped draws pull from NextU32, so the number and order of calls decide every later
 * result. The two shared generators keep separate state, so drawing from one leaves the other's
 * sequence alone.
 */
#include "platform/Random.h"

#include <cmath>

namespace platform {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
  // SplitMix advances its argument, so the four words differ even for seed 0. An all-zero state
  // would yield zeros forever.
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**: small, fast, and the same sequence on every platform.
uint32_t RandomGenerator::NextU32() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return uint32_t(result >> 32);
}

int RandomGenerator::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first, since max - min can overflow int. Range(3, 7) has span 4: draw 0x80000000 gives
  // 3 + 2 = 5, and the largest draw gives 6.
  const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // Multiply-shift keeps the draw unbiased enough for spans far below 2^32.
  return int(int64_t(min) + int64_t((uint64_t(NextU32()) * span) >> 32));
}

// A float holds 24 bits exactly, and the largest draw divides to exactly 1.
float RandomGenerator::value() { return float(NextU32() >> 8) / float((1u << 24) - 1); }

float RandomGenerator::Range(float min, float max) { return min + (max - min) * value(); }

Vector2 RandomGenerator::insideUnitCircle() {
  for (;;) {
    Vector2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (p.sqrMagnitude() <= 1.f) return p;
  }
}

Vector3 RandomGenerator::insideUnitSphere() {
  for (;;) {
    Vector3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (p.sqrMagnitude() <= 1.f) return p;
  }
}

Vector3 RandomGenerator::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float m = p.magnitude();
    // Too near the centre, there is no reliable direction to scale up.
    if (m > 1e-3f) return p / m;
  }
}

namespace Random {
RandomGenerator& Generator() {
  static RandomGenerator g;
  return g;
}
RandomGenerator& Cosmetic() {
  static RandomGenerator g(0x5eed ^ 0x9e3779b97f4a7c15ull);
  return g;
}
}  // namespace Random

}  // namespace platform
