#pragma once
// Identity numbers of items and colour components. They start far above any colour
// index, so an item that reports its hash as its colour never matches by colour.
namespace Quillet::Scripts::Items::detail {

int NextObjectHash();
int NextInstanceId();
// Both numbers start again from where a fresh program starts them (a new world's items
// get the numbers the first world's got).
void ResetCounters();

}  // namespace Quillet::Scripts::Items::detail
