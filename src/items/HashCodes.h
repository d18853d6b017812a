#pragma once
// Identity numbers of items and colour components. They start far above any colour
// index, so an item that reports its hash as its colour never matches by colour.
namespace Quillet::Scripts::Items::detail {

int NextObjectHash();
int NextInstanceId();

}  // namespace Quillet::Scripts::Items::detail
