#pragma once
// The ranges of the economy's stored values, checked whenever they are read: a value out
// of its range (a hand-edited or damaged store) reads as its default instead of being used
// as it stands, and nothing else is reset with it.
namespace Quillet::Scripts::Core {

// Most gems a player can hold; additions stop there instead of wrapping.
constexpr int kMaxGems = 999999999;
// Most boosters of one kind.
constexpr int kMaxBoosters = 9999;

// Registers the checks with the preference store; lives and the refill timer within the
// given cap and refill period.
void CheckStoredValues(int capOfLife, float refillPeriodSeconds);

// a + b kept within 0..kMaxGems.
int GemsPlus(int a, long long b);

}  // namespace Quillet::Scripts::Core
