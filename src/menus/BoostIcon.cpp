/*
 * Turns the "type" setting into a BoostType by comparing its text with ToString of the values from
 * 0 through None.
 */
#include "menus/BoostIcon.h"

#include "platform/Template.h"

#include <string>

namespace Quillet::Scripts::Menus {

void BoostIcon::Configure(platform::Settings& s) {
  std::string name;
  if (s.Read("type", name)) {
    for (int i = 0; i <= int(BoostType::None); ++i)
      if (ToString(BoostType(i)) == name) {
        type = BoostType(i);
        return;
      }
    s.Fail("type", "unknown booster kind '" + name + "'");
  }
}

}  // namespace Quillet::Scripts::Menus
